/*
 * Starts the OLE lesson by handing its factory to the shared runner.
 */
#include "lessons/ole/ole.h"

// The factory goes over uncalled; runLesson's result becomes the exit code.
int main(int argc, char** argv) { return lesson::runLesson(argc, argv, ole::makeLesson); }
