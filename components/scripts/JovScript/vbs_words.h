// How the code editor reads a VBScript text for colouring: comments, strings, numbers and the words of four lists,
// each word with the form its list gives it.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace jov::scripts {

enum class Style { Default = 0, Comment, Number, String, Keyword, Constant, List3, List4 };

// One list of words, blank-separated with a blank at both ends; matched without regard to case.
class WordList {
public:
    void Add(const QString& words);
    // The listed form of a word, or nothing.
    std::optional<QString> Find(const QString& word) const;
    // The words in their listed form, in order.
    QStringList Words() const { return text_.split(u' ', Qt::SkipEmptyParts); }

private:
    QString text_ = QStringLiteral(" ");
    QString search_ = QStringLiteral(" ");
};

struct WordLists {
    WordLists();  // the keywords and the constants of the language; lists 3 and 4 empty
    WordList keywords, constants, list3, list4;
};

struct Token {
    qsizetype start = 0;
    qsizetype length = 0;
    Style style = Style::Default;
    QString listed;  // a word of a list: its listed form
};

struct Scan {
    std::vector<Token> tokens;  // the styled ones, in order
    QString trailingGap;        // the unstyled text after the last token
};

Scan ScanText(const QString& text, const WordLists& lists);

}  // namespace jov::scripts
