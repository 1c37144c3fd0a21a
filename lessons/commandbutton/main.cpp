/*
 * Hands the CommandButton lesson's factory to the shared runner, whose result becomes the exit
 * code.
 */
#include "lessons/commandbutton/commandbutton.h"

int main(int argc, char** argv) { return lesson::runLesson(argc, argv, commandbutton::makeLesson); }
