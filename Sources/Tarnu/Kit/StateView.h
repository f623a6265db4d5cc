// The empty-or-error state of a list or screen: an optional symbol, a title, an optional detail
// and an optional soft button, centred in a column at most 320 wide.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace tarnu {

class Txt;
class TarnuButton;

class StateView : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> run;
    };

    StateView(const QString &title, const std::optional<QString> &detail = std::nullopt,
        const std::optional<QString> &symbol = std::nullopt, std::optional<Action> action = std::nullopt,
        QWidget *parent = nullptr);

    Txt *titleLabel() const { return m_title; }
    Txt *detailLabel() const { return m_detail; } // null without detail
    TarnuButton *actionButton() const { return m_button; } // null without action
    const std::optional<QString> &symbol() const { return m_symbol; }
    // Where the symbol is drawn (empty without one).
    QRect symbolRect() const;

    static constexpr int kMaxWidth = 320;
    static constexpr int kPadding = 40;
    static constexpr qreal kSymbolSize = 22;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<QString> m_symbol;
    QWidget *m_symbolBox = nullptr;
    Txt *m_title = nullptr;
    Txt *m_detail = nullptr;
    TarnuButton *m_button = nullptr;
};

} // namespace tarnu
