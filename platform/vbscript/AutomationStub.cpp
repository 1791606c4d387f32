// Stand-in for creation by class name while the class registry is not part of the
// build: nothing can be created.
#include "platform/vbscript/BuiltinsApi.h"

namespace automation {

vb::Variant createObject(const QString&)
{
    throw vb::Error::runtime(vb::err::CannotCreateObject);
}

} // namespace automation
