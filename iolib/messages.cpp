#include "errors.h"
// Placeholder until the message texts land.
const char* message_text(Int32) { return ""; }
