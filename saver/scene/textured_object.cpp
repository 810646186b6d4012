// TexturedObject has only data and the defaults in its declaration; this unit keeps the class's
// home beside its header.
#include "saver/scene/textured_object.h"
