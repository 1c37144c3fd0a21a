/*
 * Starts the PictureBox lesson, passing its window builder to runLesson.
 */
#include "lessons/picturebox/picturebox.h"

int main(int argc, char** argv) { return lesson::runLesson(argc, argv, picturebox::makeLesson); }
