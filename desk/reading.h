// Reading the announcements current today: one by one, or from a list of titles.
#pragma once
#include "store/index_record.h"

namespace vorn {

bool IsCurrent(const IndexRecord& record);
void ShowAnnouncement(bool withHeader);
void ViewAnnouncements();
void BrowseTitles();

}  // namespace vorn
