#pragma once
// Reads the lines and fields of an exchange text. A line ends at a line
// feed or a carriage return; CR LF and LF CR count as one line end. The text
// ends at a zero byte. A double quote switches quoted mode on and off (and is
// dropped); a comma in quoted mode belongs to the field.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace corvane {

class ExchangeText {
public:
    // The text of an exchange file's bytes: UTF-16 when it starts with that
    // byte-order mark; otherwise cut at the first zero byte, then UTF-8 or,
    // when the bytes are not UTF-8, the legacy code page.
    static QString decode(const QByteArray& bytes, const QString& codePage = QString());

    // `text` must outlive the reader.
    explicit ExchangeText(QStringView text);

    bool atEnd() const { return pos_ >= text_.size(); }
    // Characters read so far, of text().size().
    qsizetype position() const { return pos_; }

    // The next line without its line end; an empty view at the end.
    QStringView nextLine();

    // Splits a line at the commas outside quotes; always at least one field.
    static QStringList splitFields(QStringView line);

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

} // namespace corvane
