// A file block's body: the file's name and nothing else.
#pragma once

#include "Tarnu/Blocks/BlockBody.h"

namespace tarnu {

class UserText;

class FileBody final : public BlockBody {
    Q_OBJECT
public:
    explicit FileBody(const JSON &block, QWidget *parent = nullptr);

    void setBlock(const JSON &block) override;

private:
    UserText *m_name;
};

} // namespace tarnu
