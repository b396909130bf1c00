// The language's regular expression object and the objects of its matches.
#include "regexp.h"

namespace tv::script {

std::shared_ptr<Object> MakeRegExp() {
    // Until the object is written, New RegExp fails as an unknown class does.
    throw ScriptError::Language(429, ErrorDescription(429) + QStringLiteral(": 'RegExp'"));
}

}  // namespace tv::script
