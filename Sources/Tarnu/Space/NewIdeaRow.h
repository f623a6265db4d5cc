// Creating ideas inline at the foot of the idea list. `AddIdeaRow` is the quiet button row that
// opens the editor; `NewIdeaRow` is the open editor: a numbered field where Return creates an idea
// from the typed title, selects it and leaves the field empty and focused for the next one.
#pragma once

#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Tween.h"
#include "Tarnu/Space/IdeaListLogic.h"
#include "TarnuCore/BackendArgs.h"
#include "TarnuCore/JSON/JSON.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;

namespace tarnu {

class Backend;
class KeyHint;
class Prefs;
class Toasts;

class AddIdeaRow final : public QAbstractButton {
    Q_OBJECT
public:
    AddIdeaRow(const Objects &objects, std::function<void()> action, QWidget *parent = nullptr);
    bool hovered() const { return m_hover; }
    KeyHint *hint() const { return m_hint; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void retext();

    Objects m_objects;
    bool m_hover = false;
    Tween m_hoverFade;
    KeyHint *m_hint;
};

namespace NewIdea {
// The title as sent: white space and line breaks trimmed at both ends, nothing else changed.
QString title(const QString &draft);
// The arguments of "ideas:create": the room's id (the empty text without one), the title and a
// key of this request alone.
Args createArgs(const JSON &room, const QString &title, const QString &clientKey);
} // namespace NewIdea

class NewIdeaRow final : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<QString> &)>;
    NewIdeaRow(int number, const JSON &room, const Objects &objects, Done onDone,
        std::function<void()> onClose, QWidget *parent = nullptr);

    void setNumber(int number);
    int number() const { return m_number; }
    void setRoom(const JSON &room) { m_room = room; }
    QLineEdit *field() const { return m_field; }
    QString draft() const;
    // Create requests are on their way. Each Return sends its own; the row stays open until
    // every one has answered, so that a refused title has a field to come back to.
    bool busy() const { return m_inFlight > 0; }
    int inFlight() const { return m_inFlight; }

    // Creates an idea from the draft (Return).
    void add();

    // The ring is drawn this far outside the row on every side.
    static constexpr int kRing = 3;
    static constexpr int kHeight = IdeaListLogic::kRowHeight;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void close();
    void setInFlight(int count);
    // The field's description for readers: the idea it makes, and whether it waits.
    void describe();
    static QCoro::Task<> create(Backend *backend, QPointer<NewIdeaRow> self, Args args, QString title,
        Done onDone, QPointer<Toasts> toasts, QPointer<Prefs> prefs);

    int m_number;
    JSON m_room;
    Objects m_objects;
    Done m_onDone;
    std::function<void()> m_onClose;
    QLineEdit *m_field;
    int m_inFlight = 0;
};

} // namespace tarnu
