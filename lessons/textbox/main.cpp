/*
 * Starts the TextBox lesson by handing its window builder to runLesson.
 */
#include "lessons/textbox/textbox.h"

int main(int argc, char** argv) { return lesson::runLesson(argc, argv, textbox::makeLesson); }
