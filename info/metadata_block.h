#pragma once
// The metadata block of the media information report. Needs avutil and the
// C runtime bound; any thread that may read the dictionary.

#include <string>
#include <vector>

struct AVDictionary;

// Appends the block of `dict` to `lines`: nothing when dict is null or holds
// only a "language" entry; otherwise indent + "Metadata:", then one line per
// entry but "language", in dictionary order, as indent + "  " + the key
// left-justified in 16 columns + ": " + the value. Inside a value a line feed
// continues on a new line with a blank key column, a carriage return becomes
// a blank, and backspace, vertical tab and form feed are dropped. Each part
// between such characters keeps at most its first 255 bytes.
void AppendMetadataBlock(std::vector<std::string>& lines, const AVDictionary* dict,
                         const std::string& indent);
