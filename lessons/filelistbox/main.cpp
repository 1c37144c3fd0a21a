/*
 * Hands the FileListBox lesson's factory to the shared runner, whose result becomes the exit code.
 */
#include "lessons/filelistbox/filelistbox.h"

int main(int argc, char** argv) { return lesson::runLesson(argc, argv, filelistbox::makeLesson); }
