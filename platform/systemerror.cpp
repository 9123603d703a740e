/*
 * Turns an errno value into text through the standard generic category.
 */
#include "platform/systemerror.h"

#include <system_error>

namespace pevo {

QString systemErrorText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

} // namespace pevo
