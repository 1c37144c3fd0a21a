/*
 * Starts the Timer lesson by handing its window builder to runLesson.
 */
#include "lessons/timer/timer.h"

int main(int argc, char** argv) { return lesson::runLesson(argc, argv, timer::makeLesson); }
