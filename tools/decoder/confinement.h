#pragma once
#include <sys/types.h>

// The decoder's confinement to its one job, enforced by the system for the rest of its life: it
// can read its requests, decode (reading fonts), answer on its socket and end, and nothing more.
// A system-call filter names the calls and arguments decoding makes and refuses every other call,
// one a later kernel adds included; where the kernel has Landlock the decoder reads only the
// font and font-configuration folders, writes nothing and signals no other process; it keeps no
// capability; its threads are bounded by the system: counted in a user namespace of its own, or
// where the system refuses one, each asked of the lesson as it is made (*listener then holds the
// filter's listener for the lesson, else -1). Whatever decoding would otherwise load later (the
// image plugins, the font database) is loaded first. False when the system refuses any of it, or
// the lesson has ended meanwhile (the decoder then ends without decoding anything).
bool confineToDecoding(pid_t lesson, int* listener);

