#pragma once
// ShowInformation: the suite's "Information" message for the user.
//
// The programs replace the hook with a modal message box (caption
// "Information", information icon, no owner window); without a hook the text
// goes to stderr as "Information: <text>". Any thread may call it; the hook
// runs on the calling thread and must be thread-safe. The hook is guarded by
// an internal lock, which is not held while the hook runs.

#include <functional>
#include <string>

using ShowInformationHook = std::function<void(const std::string& text)>;

void ShowInformation(const std::string& text);
// Installs the hook; an empty one restores the stderr default.
void SetShowInformationHook(ShowInformationHook hook);
