// A person's round picture: a disc in their presence colour with their initials, covered by
// their image once it has loaded, and a thin ring in the raised colour around it.
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace tarnu {

class Avatar : public QWidget {
    Q_OBJECT
public:
    struct Size {
        qreal diameter = 0;
    };
    Avatar(const QString &name, const std::optional<QString> &url, Size size, QWidget *parent = nullptr);

    const QString &name() const { return m_name; }
    const std::optional<QString> &url() const { return m_url; }
    qreal diameter() const { return m_size; }
    void setPerson(const QString &name, const std::optional<QString> &url);

    // Whether the picture has arrived (else disc and initials show).
    bool hasImage() const { return !m_image.isNull(); }

    // 1.5 points around avatars larger than 20, else 1.
    static qreal ringWidth(qreal size);
    // Initials are set at 0.42 × the diameter and sit 0.04 × the diameter below the centre.
    static constexpr qreal kInitialsScale = 0.42;
    static constexpr qreal kInitialsDrop = 0.04;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *e) override;

private:
    void startLoading();

    QString m_name;
    std::optional<QString> m_url;
    qreal m_size;
    QImage m_image;
    quint64 m_request = 0; // answers to an earlier address are dropped
};

} // namespace tarnu
