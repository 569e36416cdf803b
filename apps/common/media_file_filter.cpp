/*
 * Converts a filter string in which names and pattern lists alternate into the form Qt's file
 * dialogs take.
 */
#include "apps/common/media_file_filter.h"

#include <QStringList>

namespace {

const char kMediaFilter[] =
    "Video/Audio/Picture Files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;"
    "*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;"
    "*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*.WMA;*.BMP;*.GIF;*.JPEG;*.JPG;"
    "*.PNG;|Video Files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;"
    "*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;|Audio Files|*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;"
    "*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*.WMA;|Picture Files|"
    "*.BMP;*.GIF;*.JPEG;*.JPG;*.PNG;|All Files|*.*";

}  // namespace

QString QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  // Steps through the pairs, so a last name without patterns is dropped.
  // "Video|*.AVI;*.MP4;|All|*.*" becomes "Video (*.AVI *.MP4);;All (*.*)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    // The pattern lists may end in ";", which would otherwise add an empty pattern.
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

QString MediaFileDialogFilter() { return QtNameFilters(QString::fromLatin1(kMediaFilter)); }
