#pragma once
// A lesson's explanation texts, kept in a data file compiled into the program:
//
//   # a comment
//   @@ その他/HelpContextID
//   1.[HelpContextID の説明と主要ポイント]
//       - ...
//
// Each text is its lines as written, each followed by CR LF, and three blanks at the end; a line
//   @ending " "
// among a text's lines gives that text another closing line (the blanks between the quotes).
#include "platform/types.h"
#include <QByteArray>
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
  struct Span {
    qsizetype begin, end; // from the heading line to the next heading
  };
  QByteArray m_file;
  QHash<vb::String, Span> m_texts;
};

// A lesson's explanation lookup from its texts compiled in at a resource path.
std::function<vb::String(const vb::String&, const vb::String&)> explanationsFrom(const vb::String& path);

} // namespace lesson
