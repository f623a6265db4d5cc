// The sheet that creates a space: an optional topic and one of the templates that come with the
// copy, sent as "hub:createSpace"; the new space opens once the server has made it.
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "Tarnu/Kit/SheetBase.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Motion/Spring.h"
#include "Tarnu/Motion/Tween.h"
#include "TarnuCore/BackendArgs.h"

namespace tarnu {

class Copy;
class Dialog;
class Drafts;
class FocusFlag;
class Overline;
class TarnuButton;
class TarnuField;
class Txt;

// One choice of the template list: a radio mark, the name and its description. The list is one
// Tab stop, its chosen row; the arrow keys on it ask for the row before or after (`stepped`).
class TemplateRow final : public QAbstractButton {
    Q_OBJECT
public:
    // Starts unchosen.
    TemplateRow(const QString &name, const QString &detail, QWidget *parent = nullptr);

    void setTexts(const QString &name, const QString &detail);
    void setChosen(bool chosen);
    bool chosen() const { return m_chosen; }

Q_SIGNALS:
    // An arrow key: -1 for the row before, +1 for the row after (left and right as they read).
    void stepped(int step);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    bool m_chosen = false;
    bool m_hover = false;
    Tween m_hoverFade;
    Spring m_dot;
    Txt *m_name;
    Txt *m_detail;
};

class NewSpaceSheet final : public SheetBase {
    Q_OBJECT
public:
    // One template of the copy's "templates" records.
    struct Template {
        QString id; // "blank" when the record has no text id
        QString name;
        QString description;
        friend bool operator==(const Template &, const Template &) = default;
    };
    static QList<Template> templates(const Copy &copy);
    // The arguments of "hub:createSpace": the template, the language, and the topic only when
    // something is left of it after trimming.
    static Args createArgs(const QString &topic, const QString &templateId, const QString &locale);

    // Where the sheet's unsent topic and template wait (Drafts).
    static QString draftKey();

    explicit NewSpaceSheet(const Objects &objects, QWidget *parent = nullptr);
    ~NewSpaceSheet() override;

    // Sends "hub:createSpace" unless a create is under way.
    void create();

    QString topic() const;
    const QString &chosenTemplate() const { return m_template; }
    void choose(const QString &templateId);
    bool busy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }

protected:
    void acceptByKey() override;
    void placeFirstFocus() override;

private:
    void refreshTexts();
    void refreshTemplates();
    // Makes the chosen row the list's one Tab stop.
    void roveRows();
    // Chooses the template `step` rows from the chosen one, round the list, and moves the
    // keyboard there.
    void step(int step);
    void setBusy(bool busy);
    void setError(const std::optional<QString> &error);
    void failed();
    Drafts *drafts() const;

    // The suites reach the sheet's parts through it (Tests/Support).
    friend struct NewSpaceSheetProbe;

    Objects m_objects;
    QString m_template = QStringLiteral("blank");
    bool m_busy = false;
    std::optional<QString> m_error;

    FocusFlag *m_focused = nullptr;
    Dialog *m_dialog = nullptr;
    Overline *m_topicLabel = nullptr;
    TarnuField *m_field = nullptr;
    Overline *m_listLabel = nullptr;
    QWidget *m_list = nullptr;
    QList<TemplateRow *> m_rows;
    QList<Template> m_templates;
    Txt *m_errorLabel = nullptr;
    TarnuButton *m_cancel = nullptr;
    TarnuButton *m_create = nullptr;
};

} // namespace tarnu
