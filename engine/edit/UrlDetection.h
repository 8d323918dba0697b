// Turning web and e-mail addresses written in a document into hyperlinks, and hyperlinks back
// into plain text, in the document and in every sub-document (table cells) of its items. The
// caller decides which style a link gets through a callback. In an editable document every
// change goes through the undoable primitives, so it is recorded in the open undo group; in
// any other document the items are changed directly. Nothing is formatted here.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

class TCustomMVData;
class TMVEditMVData;

namespace mvx {

// Called with ToHypertext true: NewStyleNo (StyleNo on entry) becomes the hypertext style for
// text of StyleNo, and leaving it unchanged makes no link. With false: the plain style for a
// hypertext style.
using TURLStyleCallback = std::function<void(int32_t StyleNo, int32_t& NewStyleNo, bool ToHypertext)>;

// The word starts (ignoring case) with "http://", "ftp://", "file://", "gopher://", "mailto:",
// "https://", "news:", "telnet:", "wais:", "www." or "ftp.".
bool IsURLPrefixed(std::string_view Word);
bool IsURLPrefixedW(std::u16string_view Word);
// Single-byte: an "@" and the last "." after the first "@". UTF-16: a "." after the first "@"
// and before any second "@".
bool IsEMailLike(std::string_view Word);
bool IsEMailLikeW(std::u16string_view Word);
// The 1-based index of the first URL delimiter (space, '"', "'", "(", ")", ",", ";", "<", ">"
// and the codes 145 to 148), 0 when there is none.
int32_t FindURLDelimiter(std::string_view Text);
int32_t FindURLDelimiterW(std::u16string_view Text);

// Splits text item ItemNo into plain pieces and links (a word with a "." that is URL-prefixed
// or e-mail-like); the links take the hypertext style and, with SetTags when tags are strings,
// their address as the tag ("mailto:" put in front of a bare e-mail address). True when the
// item changed.
bool SplitURLsInItem(TCustomMVData& Data, int32_t ItemNo, bool SetTags, const TURLStyleCallback& StyleCallback);
bool SplitURLsInItemW(TCustomMVData& Data, int32_t ItemNo, bool SetTags, const TURLStyleCallback& StyleCallback);

// Every item from the last to the first; true when anything changed.
bool DetectURLs(TCustomMVData& Data, bool SetTags, const TURLStyleCallback& StyleCallback);
// Hypertext items take the plain style (their tags cleared with ClearTags); neighbours that can
// be joined are joined afterwards. True when anything changed.
bool RemoveURLs(TCustomMVData& Data, bool ClearTags, const TURLStyleCallback& StyleCallback);

// The same as one undo step of an editor: one undo group, the document formatted afterwards and
// the change reported; no group is left behind when nothing changed.
bool DetectURLsWithUndo(TMVEditMVData& Data, bool SetTags, const TURLStyleCallback& StyleCallback);
bool RemoveURLsWithUndo(TMVEditMVData& Data, bool ClearTags, const TURLStyleCallback& StyleCallback);

}  // namespace mvx
