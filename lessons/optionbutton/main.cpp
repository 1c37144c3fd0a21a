/*
 * Runs the option button lesson and returns runLesson's result as exit code.
 */
#include "lessons/optionbutton/optionbutton.h"

int main(int argc, char** argv) { return lesson::runLesson(argc, argv, optionbutton::makeLesson); }
