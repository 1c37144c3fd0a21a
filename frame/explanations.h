#pragma once
// A lesson's explanation texts, kept in a data file compiled into the program:
//
//   # a comment
//   @@ その他/HelpContextID
//   1.[HelpContextID の説明と主要ポイント]
//       - ...
//
// Each text is its lines as written, each followed by CR LF, and three blanks at the end; a line
// "@closing TEXT" in a text gives it another last line.
#include "platform/types.h"
#include <QHash>
#include <functional>

namespace lesson {

class ExplanationBook {
public:
  static ExplanationBook parse(const QByteArray& utf8);
  static ExplanationBook fromFile(const vb::String& path); // a resource path such as ":/..."
  // The text of a property of a category; empty when the book has none.
  vb::String text(const vb::String& category, const vb::String& property) const;
  int size() const { return int(m_texts.size()); }

private:
  QHash<vb::String, vb::String> m_texts;
};

// A lesson's explanation lookup from its texts compiled in at a resource path.
std::function<vb::String(const vb::String&, const vb::String&)> explanationsFrom(const vb::String& path);

} // namespace lesson
