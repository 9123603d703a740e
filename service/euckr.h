#pragma once

#include <string>
#include <string_view>

// Pages go out in EUC-KR as the original service sent them; the code page used is
// CP949, the superset that browsers read under that label.
namespace pevo::service::euckr {

// Characters CP949 cannot hold, and invalid UTF-8, become '?'.
std::string fromUtf8(std::string_view utf8);

// Invalid CP949 bytes become '?'.
std::string toUtf8(std::string_view cp949);

} // namespace pevo::service::euckr
