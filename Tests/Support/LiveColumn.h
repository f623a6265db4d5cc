// An idea's column of block cards as its host keeps it, for suites that run the cards against
// tarnu-devserver: one card per block, kept by the block's id across live updates.
#pragma once

#include "Tarnu/Blocks/BlockCard.h"
#include "Tarnu/Live/Backend.h"
#include "Tarnu/Live/Objects.h"
#include "Tarnu/Overlay/MenuItem.h"
#include "TarnuCore/Records/Block.h"

#include <QHash>
#include <QVBoxLayout>
#include <QWidget>

namespace tarnu::testing {

class LiveColumn final : public QWidget {
public:
    LiveColumn(Live *blocks, const BlockRights &rights, const Objects &objects)
        : m_rights(rights)
        , m_objects(objects)
    {
        new QVBoxLayout(this);
        connect(blocks, &Live::valueChanged, this, [this, blocks] {
            if (blocks->value())
                update(*blocks->value());
        });
    }

    BlockCard *card(const QString &id) const { return m_cards.value(id); }
    // The first card whose content's text is `text`.
    BlockCard *cardWithText(const QString &text) const
    {
        for (BlockCard *card : m_cards) {
            if (Block::text(Block::content(card->block()), "text") == text)
                return card;
        }
        return nullptr;
    }
    int updates = 0;

private:
    void update(const JSON &list)
    {
        ++updates;
        QHash<QString, BlockCard *> kept;
        for (const JSON &record : list) {
            BlockCard *card = m_cards.take(record.id());
            if (card)
                card->setBlock(record);
            else
                card = new BlockCard(record, m_rights, m_objects, this);
            layout()->addWidget(card);
            kept.insert(record.id(), card);
        }
        qDeleteAll(m_cards);
        m_cards = kept;
    }

    BlockRights m_rights;
    Objects m_objects;
    QHash<QString, BlockCard *> m_cards;
};

// The action item of `items` titled `title`; stops the suite when there is none.
inline const MenuItem &itemTitled(const MenuItems &items, const QString &title)
{
    for (const MenuItem &item : items) {
        if (item.kind == MenuItem::Kind::Action && item.title == title)
            return item;
    }
    qFatal("no menu item %s", qPrintable(title));
}

} // namespace tarnu::testing
