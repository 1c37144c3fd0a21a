#pragma once
// The lesson's side of the picture decoder: a program of ours (tessalin-decoder, beside the
// running program) that decodes pictures from files, fields and the clipboard in a process of its
// own, under limits the system sets on it. One process serves every picture; it is started with
// the first and started again after it ended.
#include "platform/picture.h"

namespace vb {

// The picture in bytes from elsewhere, decoded by the decoder. Error 481 when they are no whole
// picture, when decoding them passes a limit (the process is ended), or the decoder cannot run.
Picture decodeApart(const QByteArray& bytes);

// The decoder's process id while one runs, else 0.
qint64 decoderProcessId();

// The processor time, in seconds, the last picture was given for the work it declared.
int lastPictureProcessorSeconds();

} // namespace vb
