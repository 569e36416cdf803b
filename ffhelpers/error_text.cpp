/*
 * Turns a numeric error code into readable text by a linear search through one constant table. The
 * table mixes three groups of negative numbers: socket errors, the media libraries' own values and
 * C runtime errors. Compile-time checks pin the library values and the row count, so a header or
 * an edit that changes them stops the build. ErrorTable hands out a view of the rows, while
 * ErrorText picks one of them, falls back to a numbered message and puts the caller's prefix in
 * front.
 */
#include "ffhelpers/error_text.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The tag errors are the libraries' own constants; their values are fixed.
static_assert(AVERROR_BSF_NOT_FOUND == -1179861752);
// A tag packs four characters with the first in the lowest byte and negates the result: B, U, G
// and ! are 0x42, 0x55, 0x47 and 0x21, which gives -0x21475542, or -558323010.
static_assert(AVERROR_BUG == -558323010);
// It differs from AVERROR_BUG only in its last character, a space for the exclamation mark, so the
// two are exactly 0x1000000 apart. Both rows carry the same text, and a message alone can't tell
// them apart.
static_assert(AVERROR_BUG2 == -541545794);
static_assert(AVERROR_BUFFER_TOO_SMALL == -1397118274);
// The tags for things not found start with the byte 0xF8 in place of a letter. Here D, E and C
// follow it, so the value is -0x434544F8.
static_assert(AVERROR_DECODER_NOT_FOUND == -1128613112);
static_assert(AVERROR_DEMUXER_NOT_FOUND == -1296385272);
static_assert(AVERROR_ENCODER_NOT_FOUND == -1129203192);
static_assert(AVERROR_EOF == -541478725);
static_assert(AVERROR_EXIT == -1414092869);
static_assert(AVERROR_EXTERNAL == -542398533);
static_assert(AVERROR_FILTER_NOT_FOUND == -1279870712);
static_assert(AVERROR_INVALIDDATA == -1094995529);
static_assert(AVERROR_MUXER_NOT_FOUND == -1481985528);
static_assert(AVERROR_OPTION_NOT_FOUND == -1414549496);
static_assert(AVERROR_PATCHWELCOME == -1163346256);
static_assert(AVERROR_PROTOCOL_NOT_FOUND == -1330794744);
static_assert(AVERROR_STREAM_NOT_FOUND == -1381258232);
static_assert(AVERROR_UNKNOWN == -1313558101);
// This one and the two below are plain constants and not character tags, so their numbers can't be
// worked out from letters.
static_assert(AVERROR_EXPERIMENTAL == -733130664);
// The two change codes are neighbours, and in two's complement they end in 0xFF and 0xFE. Their
// bitwise OR is therefore -1668179713, this value itself, and a combined code gets the text of the
// input row.
static_assert(AVERROR_INPUT_CHANGED == -1668179713);
static_assert(AVERROR_OUTPUT_CHANGED == -1668179714);
// The HTTP tags are 0xF8 followed by the status digits as characters: 4, 0 and 0 are 0x34, 0x30
// and 0x30, which gives -0x303034F8.
static_assert(AVERROR_HTTP_BAD_REQUEST == -808465656);
static_assert(AVERROR_HTTP_UNAUTHORIZED == -825242872);
static_assert(AVERROR_HTTP_FORBIDDEN == -858797304);
static_assert(AVERROR_HTTP_NOT_FOUND == -875574520);
// Here the letter X fills the last two places, so the number holds no exact status, and the
// message can name just the class.
static_assert(AVERROR_HTTP_OTHER_4XX == -1482175736);
static_assert(AVERROR_HTTP_SERVER_ERROR == -1482175992);

// The C runtime rows carry this platform's errno values for the meaning in
// their text (the numbers differ between C runtimes); rows that only say
// "Unknown error" keep their numbers.
constexpr TErrorItem kErrorTable[] = {
    {-10004, "Interrupted function call"},
    {-10009, "Bad file number"},
    {-10013, "Permission denied"},
    {-10014, "Bad address"},
    {-10022, "Invalid argument / Invalid data found when processing input"},
    {-10024, "Too many open files"},
    {-10063, "File name too long"},
    {-10066, "Directory not empty"},
    {-10062, "Too many symbolic links encountered"},
    {-10071, "Too many levels of remote in path"},
    {-10068, "Too many users"},
    {-10038, "Socket operation on non-socket"},
    {-10039, "Destination address required"},
    {-10040, "Message too long"},
    {-10041, "Protocol wrong type for socket"},
    {-10042, "Protocol not available"},
    {-10043, "Protocol not supported"},
    {-10044, "Socket type not supported"},
    {-10045, "Operation not supported on transport endpoint"},
    {-10046, "Protocol family not supported"},
    {-10047, "Address family not supported by protocol"},
    {-10048, "Address already in use"},
    {-10049, "Cannot assign requested address"},
    {-10050, "Network is down"},
    {-10051, "Network is unreachable"},
    {-10052, "Network dropped connection because of reset"},
    {-10053, "Software caused connection abort"},
    {-10054, "Connection reset by peer"},
    {-10055, "No buffer space available"},
    {-10056, "Transport endpoint is already connected"},
    {-10057, "Transport endpoint is not connected"},
    {-10058, "Cannot send after transport endpoint shutdown"},
    {-10059, "Too many references: cannot splice"},
    {-10060, "Connection timed out"},
    {-10061, "Connection refused"},
    {-10064, "Host is down"},
    {-10065, "No route to host"},
    {-10037, "Operation already in progress"},
    {-10036, "Operation now in progress"},
    {-10070, "Stale NFS file handle"},
    {-10069, "Quota exceeded"},
    {-10035, "WSAEWOULDBLOCK"},
    {-10067, "WSAEPROCLIM"},
    {-10101, "WSAEDISCON"},
    {-10091, "WSASYSNOTREADY"},
    {-10092, "WSAVERNOTSUPPORTED"},
    {-10093, "WSANOTINITIALISED"},
    {-11001, "WSAHOST_NOT_FOUND"},
    {-11002, "WSATRY_AGAIN"},
    {-11003, "WSANO_RECOVERY"},
    {-11004, "WSANO_DATA"},
    {-10102, "WSAENOMORE"},
    {-10103, "WSAECANCELLED"},
    {-10104, "WSAEINVALIDPROCTABLE"},
    {-10105, "WSAEINVALIDPROVIDER"},
    {-10106, "WSAEPROVIDERFAILEDINIT"},
    {-10107, "WSASYSCALLFAILURE"},
    {-10108, "WSASERVICE_NOT_FOUND"},
    {-10109, "WSATYPE_NOT_FOUND"},
    {-10110, "WSA_E_NO_MORE"},
    {-10111, "WSA_E_CANCELLED"},
    {-10112, "WSAEREFUSED"},
    {AVERROR_BSF_NOT_FOUND, "Bitstream filter not found"},
    {AVERROR_BUG, "Internal bug, should not have happened"},
    {AVERROR_BUG2, "Internal bug, should not have happened"},
    {AVERROR_BUFFER_TOO_SMALL, "Buffer too small"},
    {AVERROR_DECODER_NOT_FOUND, "Decoder not found"},
    {AVERROR_DEMUXER_NOT_FOUND, "Demuxer not found"},
    {AVERROR_ENCODER_NOT_FOUND, "Encoder not found"},
    {AVERROR_EOF, "End of file"},
    {AVERROR_EXIT, "Immediate exit requested"},
    {AVERROR_EXTERNAL, "Generic error in an external library"},
    {AVERROR_FILTER_NOT_FOUND, "Filter not found"},
    {AVERROR_INVALIDDATA, "Invalid data found when processing input"},
    {AVERROR_MUXER_NOT_FOUND, "Muxer not found"},
    {AVERROR_OPTION_NOT_FOUND, "Option not found"},
    {AVERROR_PATCHWELCOME, "Not yet implemented in FFmpeg, patches welcome"},
    {AVERROR_PROTOCOL_NOT_FOUND, "Protocol not found"},
    {AVERROR_STREAM_NOT_FOUND, "Stream not found"},
    {AVERROR_UNKNOWN, "Unknown error occurred"},
    {AVERROR_EXPERIMENTAL, "Requested feature is flagged experimental. Set strict_std_compliance if you really want to use it."},
    {AVERROR_INPUT_CHANGED, "Input changed between calls. Reconfiguration is required. (can be OR-ed with AVERROR_OUTPUT_CHANGED)"},
    {AVERROR_OUTPUT_CHANGED, "Output changed between calls. Reconfiguration is required. (can be OR-ed with AVERROR_INPUT_CHANGED)"},
    {AVERROR_HTTP_BAD_REQUEST, "HTTP or RTSP error: bad request(400)"},
    {AVERROR_HTTP_UNAUTHORIZED, "HTTP or RTSP error: unauthorized(401)"},
    {AVERROR_HTTP_FORBIDDEN, "HTTP or RTSP error: forbidden(403)"},
    {AVERROR_HTTP_NOT_FOUND, "HTTP or RTSP error: not found(404)"},
    {AVERROR_HTTP_OTHER_4XX, "HTTP or RTSP error: other error(4xx)"},
    {AVERROR_HTTP_SERVER_ERROR, "HTTP or RTSP error: server error(5xx)"},
    {-2, "No such file or directory"},
    {-3, "No such process"},
    {-4, "Interrupted function call"},
    {-5, "I/O error"},
    {-6, "No such device or address"},
    {-7, "Argument list too long"},
    {-8, "Exec format error"},
    {-9, "Bad file number"},
    {-10, "No child processes"},
    {-11, "Resource temporarily unavailable / Try again"},
    {-12, "Not enough space / Out of memory"},
    {-13, "Permission denied"},
    {-14, "Bad address"},
    {-15, "Unknown error"},
    {-16, "Device or resource busy"},
    {-17, "File exists"},
    {-18, "Cross-device link"},
    {-19, "No such device"},
    {-20, "Not a directory"},
    {-21, "Is a directory"},
    {-22, "Invalid argument / Invalid data found when processing input"},
    {-23, "Too many open files in system / File table overflow"},
    {-24, "Too many open files"},
    {-25, "Inappropriate I/O control operation / Not a typewriter"},
    {-26, "Unknown error"},
    {-27, "File too large"},
    {-28, "No space left on device"},
    {-29, "Illegal seek"},
    {-30, "Read-only file system"},
    {-31, "Too many links"},
    {-32, "Broken pipe"},
    {-33, "Math argument out of domain of func"},
    {-34, "Math result not representable"},
    {AVERROR(EDEADLK), "Resource deadlock avoided"},
    {AVERROR(ENAMETOOLONG), "File name too long"},
    {AVERROR(ENOLCK), "No locks available"},
    {AVERROR(ENOSYS), "Function not implemented"},
    {AVERROR(ENOTEMPTY), "Directory not empty"},
    {AVERROR(ELOOP), "Too many symbolic links encountered"},
    {-91, "Unknown error"},
    {-90, "Unknown error"},
    {-99, "Unknown error"},
    {-96, "Unknown error"},
    {-101, "Unknown error"},
    {-98, "Unknown error"},
    {-71, "Unknown error"},
    {-97, "Unknown error"},
    {AVERROR(EPROTO), "Protocol error"},
    {-95, "Unknown error"},
    {-94, "Unknown error"},
    {AVERROR(EOVERFLOW), "Value too large for defined data type"},
    {AVERROR(EILSEQ), "Illegal byte sequence"},
    {-68, "Unknown error"},
    {AVERROR(ENOTSOCK), "Socket operation on non-socket"},
    {AVERROR(EDESTADDRREQ), "Destination address required"},
    {AVERROR(EMSGSIZE), "Message too long"},
    {AVERROR(EPROTOTYPE), "Protocol wrong type for socket"},
    {AVERROR(ENOPROTOOPT), "Protocol not available"},
    {AVERROR(EPROTONOSUPPORT), "Protocol not supported"},
    {-44, "Unknown error"},
    {AVERROR(EOPNOTSUPP), "Operation not supported on transport endpoint"},
    {-46, "Unknown error"},
    {AVERROR(EAFNOSUPPORT), "Address family not supported by protocol"},
    {AVERROR(EADDRINUSE), "Address already in use"},
    {AVERROR(EADDRNOTAVAIL), "Cannot assign requested address"},
    {AVERROR(ENETDOWN), "Network is down"},
    {AVERROR(ENETUNREACH), "Network is unreachable"},
    {AVERROR(ENETRESET), "Network dropped connection because of reset"},
    {AVERROR(ECONNABORTED), "Software caused connection abort"},
    {AVERROR(ECONNRESET), "Connection reset by peer"},
    {AVERROR(ENOBUFS), "No buffer space available"},
    {AVERROR(EISCONN), "Transport endpoint is already connected"},
    {AVERROR(ENOTCONN), "Transport endpoint is not connected"},
    {-58, "Unknown error"},
    {-59, "Unknown error"},
    {AVERROR(ETIMEDOUT), "Connection timed out"},
    {AVERROR(ECONNREFUSED), "Connection refused"},
    {-64, "Unknown error"},
    {AVERROR(EHOSTUNREACH), "No route to host"},
    {AVERROR(EALREADY), "Operation already in progress"},
    {AVERROR(EINPROGRESS), "Operation now in progress"},
    {-70, "Unknown error"},
    {AVERROR(ECANCELED), "Operation Canceled"},
    {AVERROR(EOWNERDEAD), "Owner died"},
    {AVERROR(ENOTRECOVERABLE), "State not recoverable"},
};

// The array takes its length from its initializer, so a row lost or added by mistake would still
// compile without this check. A deliberate change of the table has to change the number as well.
static_assert(std::size(kErrorTable) == 174);

}  // namespace

// The span points into static storage, so no row is copied. Rows may repeat a code, and a caller
// that searches them itself has to apply the same choice as ErrorText to get the same text.
std::span<const TErrorItem> ErrorTable() { return kErrorTable; }

// Codes are matched with their sign, and the rows are all negative: -2 gives "No such file or
// directory", while 2 and 0 end up in the numbered message.
std::string ErrorText(const std::string& prefix, int32_t code) {
  // The first row with the code wins, except that an "Unknown error" row
  // yields to a later row that names the error.
  std::string text;
  // The search can't stop at just any match, because a number row may stand before a named one
  // with the same code. Where EADDRNOTAVAIL is 101, -101 first meets "Unknown error" and then
  // "Cannot assign requested address", which is returned.
  for (const TErrorItem& item : kErrorTable) {
    if (item.Code != code) continue;
    // The whole text is compared, so AVERROR_UNKNOWN with "Unknown error occurred" counts as a
    // named error and ends the search.
    if (std::strcmp(item.Text, "Unknown error") != 0) {
      text = item.Text;
      break;
    }
    // The vague text is kept as a fallback while the loop goes on; -26 has no other row, so it
    // returns "Unknown error" and not a number.
    if (text.empty()) text = item.Text;
  }
  // No row has an empty text, so an empty string here means that no row matched.
  if (text.empty()) {
    char buffer[64];
    // The longest result, for -2147483648, is 33 characters and the terminator, well inside the
    // buffer.
    std::snprintf(buffer, sizeof buffer, "Error number %d occurred", code);
    text = buffer;
  }
  // A prefix of "open" with code -2 gives "open: No such file or directory".
  return prefix.empty() ? text : prefix + ": " + text;
}
