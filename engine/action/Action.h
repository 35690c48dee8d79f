// Actions — timed changes of a node (engine/action/ActionBase.h has the model). This header brings
// in every kind; engine code includes the one it uses.
#pragma once

#include "engine/action/ActionBase.h"
#include "engine/action/Animate.h"
#include "engine/action/Call.h"
#include "engine/action/Delay.h"
#include "engine/action/Fade.h"
#include "engine/action/Move.h"
#include "engine/action/Repeat.h"
#include "engine/action/Rotate.h"
#include "engine/action/Scale.h"
#include "engine/action/Sequence.h"
#include "engine/action/Tint.h"
#include "engine/action/Visibility.h"
