// Publishing the printable news sheet.
#pragma once

namespace vorn {

void PublishNewsSheet();

}  // namespace vorn
