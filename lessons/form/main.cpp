/*
 * Starts the Form lesson by handing its factory to the shared runner.
 */
#include "lessons/form/form.h"

// The factory goes over uncalled, so runLesson chooses when the window is built; its result
// becomes the exit code.
int main(int argc, char** argv) { return lesson::runLesson(argc, argv, form::makeLesson); }
