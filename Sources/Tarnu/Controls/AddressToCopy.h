// An address the user is to open by hand, where no browser could: shown whole in a read-only
// field (selectable, Ctrl+C copies) beside a button that copies it to the clipboard, and says so
// once it has, until another address comes.
#pragma once

#include <QUrl>
#include <QWidget>

namespace tarnu {

class TarnuButton;
class TarnuField;

class AddressToCopy final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFieldWidth = 320;

    explicit AddressToCopy(QWidget *parent = nullptr);

    void setAddress(const QUrl &address);
    QUrl address() const { return m_address; }
    // The button's labels, already localised: before and just after copying.
    void setLabels(const QString &copy, const QString &copied);

    TarnuField *field() const { return m_field; }
    TarnuButton *copyButton() const { return m_copy; }

private:
    void copy();

    QUrl m_address;
    QString m_copyLabel;
    QString m_copiedLabel;
    bool m_justCopied = false;
    TarnuField *m_field;
    TarnuButton *m_copy;
};

} // namespace tarnu
