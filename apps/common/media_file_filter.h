#pragma once
// The file filter of the programs' open dialogs, as a Qt name filter list.

#include <QString>

// "Video/Audio/Picture Files", "Video Files", "Audio Files", "Picture
// Files" and "All Files", each with its patterns, separated by ";;".
QString MediaFileDialogFilter();

// Turns a "name|patterns|name|patterns" filter (patterns separated by ";")
// into Qt's "name (patterns separated by spaces);;..." form.
QString QtNameFilters(const QString& filter);
