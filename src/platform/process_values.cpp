#include "platform/process_values.h"

ScreenSize screenSize;
