#pragma once
// Every standard control a lesson may place on its window, with the window itself.
#include "platform/combobox.h"
#include "platform/commandbutton.h"
#include "platform/filelists.h"
#include "platform/form.h"
#include "platform/frame.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/line.h"
#include "platform/optionbutton.h"
#include "platform/textbox.h"
#include "platform/timer.h"
