// The default program, the header upgrade and the name translations.
#include "components/scripts/JovScript/script_program.h"

#include <QStringList>

namespace jov::scripts {

// Supplies the starting program text and rewrites existing text; no function here keeps state
// between calls apart from constant tables built on first use. UpgradeStartHeaders brings older
// headers to the form that the default program uses. LowerCaptionKey makes the name under which a
// caption appears in program text, and TranslateNames swaps such names for engine names or back,
// the direction chosen by a flag. The work of the swap is done by ReplaceAfter, one pair and one
// leading character at a time.
QString DefaultProgram() {
    static const QStringList kLines = {
        QStringLiteral("'******************** точка входа в программу *******************"),
        QStringLiteral(" 'вызывается по сообщению при старте основной программы"),
        QStringLiteral(" 'CallMessageName - комментарий к передаваемому параметру"),
        QStringLiteral("sub Initialization(param)"),
        QStringLiteral("\t' написать здесь свой код"),
        QStringLiteral("\t"),
        QStringLiteral("end sub"),
        QStringLiteral("'***************************************************************"),
        QStringLiteral(" 'вызывается по сообщению подключенного компонента"),
        QStringLiteral("sub NeighborCall(pType, helpString, param)"),
        QStringLiteral("\t' написать здесь свой код"),
        QStringLiteral("\t"),
        QStringLiteral("end sub"),
        QStringLiteral("sub NeighborCallArr(arrSize, helpString, ByRef arrVector)"),
        QStringLiteral("\tImax = UBound(arrVector)\t'максимальный индекс"),
        QStringLiteral("\tIf IsArray(arrVector) Then"),
        QStringLiteral("\t\t'msgbox arrVector(Imax) 'пример обращению к элементу массива"),
        QStringLiteral("\tElse"),
        QStringLiteral("\t\tmsgbox \"No array detected\""),
        QStringLiteral("\tEnd If"),
        QStringLiteral("end sub"),
        QString(),
        QStringLiteral("'действия Скрипта при удалении компонента"),
        QStringLiteral("'или иной команде, завершающей работу скрипта"),
        QStringLiteral("function onClose(param)"),
        QStringLiteral("\t'тект вашей программы"),
        QStringLiteral("end function"),
    };
    return kLines.join(u'\n');
}

QString UpgradeStartHeaders(QString text) {
    static const QStringList kOld = {
        QStringLiteral("Initialization(MessageID, CallMessageName, param)"),
        QStringLiteral("Initialization(MessageID,CallMessageName,param)"),
        QStringLiteral("Initialization(MessageID, CallMessageName,param)"),
        QStringLiteral("Initialization(MessageID,CallMessageName, param)"),
        QStringLiteral("Initialization( MessageID,CallMessageName,param )"),
    };
    // The spellings differ in their blanks alone, and the match is exact in case and spacing, so a
    // header spaced in another way stays as it is. The replacement contains none of the old forms,
    // so a second run over upgraded text changes nothing.
    for (const QString& old : kOld)
        text.replace(old, QStringLiteral("Initialization(param)"));
    return text;
}

// "Насос 2" becomes "насос_2". Captions that differ just in case, or in a blank against an
// underscore, share one key.
QString LowerCaptionKey(const QString& caption) {
    QString key = caption.toLower();
    key.replace(u' ', u'_');
    return key;
}

namespace {

// Replaces each "<lead><from>." by "<lead><to>.", scanning forward so that a replacement is never looked at again.
// Names match in any case, as the language's names do: Насос_2.Value is the same object as насос_2.Value.
void ReplaceAfter(QString& text, QChar lead, const QString& from, const QString& to) {
    // The lead and the dot bound the name on both sides: " насос_2." is not found inside "
    // насос_21.".
    const QString pattern = lead + from + u'.';
    qsizetype at = 0;
    while ((at = text.indexOf(pattern, at, Qt::CaseInsensitive)) >= 0) {
        text.replace(at + 1, from.size(), to);
        // Moves on to the dot after the new name. Names that differ in case alone count as a pair,
        // so searching again from the old position would match the replacement itself without end.
        at += 1 + to.size();
    }
}

}  // namespace

QString TranslateNames(QString text, std::span<const NamePair> pairs, bool toEngine) {
    for (const NamePair& pair : pairs) {
        // An empty source name would match every " ." and insert text there, and an empty target
        // would delete the name from the program.
        if (pair.written == pair.engine || pair.written.isEmpty() || pair.engine.isEmpty()) continue;
        const QString& from = toEngine ? pair.written : pair.engine;
        const QString& to = toEngine ? pair.engine : pair.written;
        // Pairs work one after another on the same text, so a name put in by an earlier pair can
        // still be matched by a later one; the order of the span is part of the result.
        ReplaceAfter(text, u' ', from, to);
        ReplaceAfter(text, u'\t', from, to);
    }
    return text;
}

}  // namespace jov::scripts
