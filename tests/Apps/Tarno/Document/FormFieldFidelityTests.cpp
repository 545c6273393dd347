// Form fields of an opened DOCX (check boxes, text fields) stay form fields
// through an edited save: each keeps its settings, a check box its state
// and size and an empty text field its place; in the editor a check box is
// a box of its field's size, and formats without form fields get its
// ballot character.

#include "../../../Core/TarnoEngine/ODTTestSupport.h"
#include "SuiteFidelity.h"

#include "Document/DocumentRtf.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CheckBoxAttachment.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/FormFieldData.h"
#include "TarnoEngine/ODTParser.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace suitefidelity;
using odtfixture::part;

std::string text(const std::string& value, const std::string& properties = {})
{
    return "<w:r>" + properties + R"(<w:t xml:space="preserve">)" + value + "</w:t></w:r>";
}

// A check box as a form of the older kind writes it: its settings in the
// begin character, no result.
std::string checkBox(const std::string& name, const std::string& settings)
{
    const std::string size = R"(<w:rPr><w:sz w:val="20"/></w:rPr>)";
    return "<w:r>" + size + R"(<w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val=")" + name +
           R"("/><w:enabled/><w:calcOnExit w:val="0"/><w:checkBox>)" + settings +
           R"(</w:checkBox></w:ffData></w:fldChar></w:r><w:r>)" + size +
           R"(<w:instrText xml:space="preserve"> FORMCHECKBOX </w:instrText></w:r><w:r>)" + size +
           R"(<w:fldChar w:fldCharType="end"/></w:r>)";
}

// A text field showing `result` runs.
std::string textField(const std::string& name, const std::string& result)
{
    return R"(<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val=")" + name +
           R"("/><w:enabled/><w:calcOnExit w:val="0"/><w:textInput><w:maxLength w:val="20"/></w:textInput>)"
           R"(</w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space="preserve"> FORMTEXT </w:instrText></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
           result + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

const std::string enSpace = "\xE2\x80\x82";

Bytes formDocx()
{
    return wordPackage(
        "<w:p>" + text("Married ") + checkBox("Check1", R"(<w:sizeAuto/><w:default w:val="0"/>)") +
        text(" Single ") + checkBox("Check2", R"(<w:size w:val="24"/><w:default w:val="0"/><w:checked/>)") +
        "</w:p><w:p>" + text("Name: ") + textField("Text1", text(enSpace + enSpace + enSpace)) +
        "</w:p><w:p>" + text("Town: ") +
        textField("Text2", R"(<w:r><w:t> </w:t></w:r><w:r><w:t> </w:t></w:r>)") + text(" (city)") +
        "</w:p><w:p>" + text("Signed.") + "</w:p>");
}

struct FormField
{
    std::string instruction;
    std::string result; // the text the field shows
    std::optional<CheckBoxForm> box;
};

// The form fields of the body in order, with what each shows.
std::vector<FormField> formFields(const RichDocument& document)
{
    std::vector<FormField> fields;
    std::string lastId;
    for (const Paragraph& paragraph : document.paragraphs()) {
        for (const Run& run : paragraph.runs) {
            const auto* textRun = std::get_if<TextRun>(&run);
            if (!textRun || textRun->style.fields.empty() || textRun->style.fields.back().formData.empty())
                continue;
            const FieldSpan& field = textRun->style.fields.back();
            if (field.id != lastId)
                fields.push_back({field.instruction, {}, checkBoxForm(field.formData)});
            fields.back().result += textRun->text;
            lastId = field.id;
        }
    }
    return fields;
}

TEST(FormFieldFidelity, CheckBoxesAndEmptyTextFieldsSurviveAnEditedDocxSave)
{
    TarnoDocument opened = open(formDocx(), ContentType::docx());
    const Bytes saved = savedAfterTyping(opened, ContentType::docx());

    const std::vector<FormField> fields = formFields(DocxParser::parse(saved));
    ASSERT_EQ(fields.size(), 4u) << part(saved, "word/document.xml");
    ASSERT_TRUE(fields[0].box);
    EXPECT_FALSE(fields[0].box->checked);
    EXPECT_FALSE(fields[0].box->size);
    ASSERT_TRUE(fields[1].box);
    EXPECT_TRUE(fields[1].box->checked);
    EXPECT_EQ(fields[1].box->size, 12.0);
    EXPECT_FALSE(fields[2].box);
    EXPECT_EQ(fields[2].result, enSpace + enSpace + enSpace);
    EXPECT_FALSE(fields[3].box);
    EXPECT_NE(fields[3].instruction.find("FORMTEXT"), std::string::npos);

    // Form fields, not characters: the boxes have no result to show.
    const std::string body = part(saved, "word/document.xml");
    EXPECT_EQ(occurrences(body, "FORMCHECKBOX"), 2u);
    EXPECT_EQ(occurrences(body, "<w:ffData"), 4u);
    EXPECT_EQ(body.find("\xE2\x98\x90"), std::string::npos);
    EXPECT_EQ(body.find("\xE2\x98\x92"), std::string::npos);
    EXPECT_NE(body.find("Town: "), std::string::npos);
    EXPECT_NE(body.find("Signed. More."), std::string::npos);
}

TEST(FormFieldFidelity, ACheckBoxIsABoxOfItsFieldsSizeAndItsCharacterElsewhere)
{
    TarnoDocument opened = open(formDocx(), ContentType::docx());
    QTextDocument& shown = *opened.attributedText;
    std::vector<QSizeF> sizes;
    std::vector<bool> checked;
    for (QTextBlock block = shown.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!isCheckBox(format))
                continue;
            QTextObjectInterface* handler = shown.documentLayout()->handlerForObject(format.objectType());
            ASSERT_NE(handler, nullptr);
            sizes.push_back(handler->intrinsicSize(&shown, it.fragment().position(), format));
            checked.push_back(format.boolProperty(CheckBoxProperties::checked));
        }
    }
    // The automatic box as large as its 10-point text, the other as its
    // field says.
    EXPECT_EQ(sizes, (std::vector<QSizeF>{QSizeF(10, 10), QSizeF(12, 12)}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true}));

    for (const ContentType& type : {ContentType::odt(), ContentType::rtf()}) {
        SCOPED_TRACE(extensionOf(type));
        TarnoDocument again = open(formDocx(), ContentType::docx());
        const Bytes saved = savedAfterTyping(again, type);
        const QString text = type == ContentType::rtf()
                                 ? readRtfText(QByteArray(reinterpret_cast<const char*>(saved.data()),
                                                          qsizetype(saved.size())))
                                       ->toPlainText()
                                 : QString::fromStdString(pagedText(ODTParser::parse(saved)));
        EXPECT_TRUE(text.contains(QStringLiteral("Married \u2610 Single \u2612"))) << text.toStdString();
    }
}

} // namespace
} // namespace tarno
