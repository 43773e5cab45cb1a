// What the program prints when run from a login script with a keyword.
#pragma once

namespace vorn {

void ShowSelectedAnnouncement();
void ShowCurrentTitles();
// Waits until a key is pressed (read and dropped) or LoadPromptSeconds have passed;
// returns the key read (its second code for a key without a character), or -1.
int PauseForKey();

}  // namespace vorn
