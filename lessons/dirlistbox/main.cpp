/*
 * Hands the DirListBox lesson's factory to the shared runner, whose result becomes the exit code.
 */
#include "lessons/dirlistbox/dirlistbox.h"

int main(int argc, char** argv) { return lesson::runLesson(argc, argv, dirlistbox::makeLesson); }
