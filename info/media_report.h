#pragma once
// The text report of an opened input: container, metadata, chapters,
// programs and streams, one string per line (without line breaks).
//
// Needs the decoder libraries bound. Reads the context only; the caller keeps
// it open and unchanged while the report is made.

#include <string>
#include <vector>

struct AVFormatContext;

std::vector<std::string> MediaReportLines(const AVFormatContext* ctx);

// The block of stream `index`: its stream line and its metadata block.
// Appends nothing when no codec context can be made for the stream.
void AppendStreamBlock(std::vector<std::string>& lines, const AVFormatContext* ctx,
                       unsigned index);
