#pragma once
// The decoder's confinement to its one job, enforced by the system for the rest of its life: it
// can read its requests (and fonts and the toolkit's plugins), decode, answer on its socket and
// end. It cannot make a process, signal or trace another, open a file for writing, make or
// connect a socket, raise a limit, or gain privileges. False when the system refuses to set it
// (the decoder then ends without decoding anything).
bool confineToDecoding();
