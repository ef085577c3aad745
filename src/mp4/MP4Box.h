#pragma once

#include "core/ByteOrder.h"
#include "mp4/ByteSink.h"
#include "mp4/FieldCoder.h"

#include <memory>

namespace MP4 {

/// A four-character code as the number that is written as those characters. Throws `sRefusal` followed by the text
/// when the text is not four characters of one byte each.
std::uint32_t FourCharacterCode(const QString& sText, const char* sRefusal);

/// One box of the ISO base media file format (ISO/IEC 14496-12): a size, a type, fields, and child boxes.
///
/// A subclass names its fields in `Fields` and its children in `LoadChildren`. A box owns its children through
/// `listChildren`; the typed pointers of the containers only point into that list. Field names are the standard's.
/// Reading and writing block, so they belong on a worker.
class MP4Box {
public:
    MP4Box() = default;
    explicit MP4Box(const QString& sType) { SetType(sType); }
    MP4Box(const MP4Box&) = delete;
    MP4Box& operator=(const MP4Box&) = delete;
    virtual ~MP4Box() = default;

    /// Throws when the box has no type.
    QString sType() const;
    /// Throws, and keeps the old type, unless the text has four characters.
    void SetType(const QString& sType);

    /// The bytes that the whole box takes in a file as it is now.
    std::uint64_t Length();
    /// 8, or 16 for a box whose size needs 64 bits.
    std::uint64_t HeaderLength();
    /// Rebuilds `listData` from the fields.
    void PopulateData();
    /// Writes the box and its children; with `bKeepSize`, under the sizes they hold and not the computed ones.
    void Write(ByteSink& stream, bool bKeepSize = false);
    Bytes ToBytes();

    /// Reads a header, which must name this box's type, and the body.
    void Load(BoxReader& reader);
    /// Reads the body that follows `header`. Bytes behind the known fields are skipped.
    void LoadBody(BoxReader& reader, const BoxHeader& header);

    /// Appends a new child.
    template <std::derived_from<MP4Box> Box, class... Arguments>
    Box& Add(Arguments&&... arguments) {
        auto child = std::make_unique<Box>(std::forward<Arguments>(arguments)...);
        Box& added = *child;
        listChildren.push_back(std::move(child));
        return added;
    }

    std::uint64_t uiSize = 0;         ///< as last read or written
    Bytes listData;                   ///< the fields as bytes
    std::vector<Bytes> listDataList;  ///< further runs of bytes, written behind the fields
    std::vector<std::unique_ptr<MP4Box>> listChildren;

protected:
    virtual void Fields(FieldCoder&) {}
    virtual void LoadChildren(BoxReader&) {}
    /// Bytes that count in the box's size but that the caller writes behind it.
    virtual std::uint64_t AnnouncedLength() const { return 0; }

    /// When `header` opens a `Box`: reads it as a new child, points `typed` at it and gives true.
    template <class Box>
    bool Accept(BoxReader& reader, const BoxHeader& header, Box*& typed) {
        if (header.sType != QLatin1String(Box::TYPE)) return false;
        typed = &Add<Box>();
        typed->LoadBody(reader, header);
        return true;
    }

    /// Reads the next box, which must be a `Box`, as a new child.
    template <class Box>
    Box* LoadChild(BoxReader& reader) {
        Box& child = Add<Box>();
        child.Load(reader);
        return &child;
    }

private:
    [[noreturn]] void ThrowWrongTypeException(const QString& sTypeRead) const;
    std::uint32_t TypeCode() const;

    std::optional<std::uint32_t> _type;
};

/// A box whose body starts with a version and 24 bits of flags.
class MP4BoxFull : public MP4Box {
public:
    explicit MP4BoxFull(const QString& sType, std::uint32_t uiFlags = 0) : MP4Box(sType), flags(uiFlags) {}

    std::uint8_t version = 0;
    std::uint32_t flags = 0;

protected:
    void Fields(FieldCoder& code) override;
};

}  // namespace MP4
