#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocumentImageStore.h"
#include "TarnoEngine/RichDocument.h"

#include "../../Shared/FormatKit/PackageBuilder.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace tarno {
namespace {

using fixture::packageFiles;
using fixture::ScopedTempDirectory;
using fixture::toBytes;
using fixture::toString;

constexpr std::string_view imagePath = "word/media/image1.png";

// Rewrites one byte of the package file under an open archive: libzip reads
// entry data from the file on each read, so this tells whether a read
// happened. Reading the padding part first moves the stream's buffer away,
// so the next read of the image comes from the file again.
void flipStoredByte(const std::filesystem::path& file, const OOXMLArchive& archive)
{
    Bytes bytes = fixture::readFile(file);
    bytes[fixture::entryDataOffset(bytes, imagePath)] ^= 0x20;
    fixture::writeFile(file, bytes);
    archive.readPart("padding.bin");
}

TEST(DocumentImageStoreTest, ReadsEachPathOnceAndRetriesFailures)
{
    ScopedTempDirectory folder;
    const auto file = folder.path() / "doc.docx";
    fixture::writeFile(file, fixture::makePackage({{std::string(imagePath), "image bytes"},
                                                   {"padding.bin", std::string(100000, '-')}}));
    const auto archive = std::make_shared<OOXMLArchive>(file);
    const auto store = std::make_shared<DocumentImageStore>(archive);

    const auto first = store->imageData(std::string(imagePath));
    ASSERT_TRUE(first);
    EXPECT_EQ(toString(*first), "image bytes");

    // Damage on disk after the first read goes unnoticed: the cache answers.
    flipStoredByte(file, *archive);
    EXPECT_EQ(store->imageData(std::string(imagePath)), first);
    // The cache key is the exact path.
    EXPECT_FALSE(store->imageData("word/media/Image1.png"));
    EXPECT_FALSE(store->imageData("word/media/missing.png"));
    EXPECT_FALSE(store->imageData("word/media/missing.png"));

    // Now damaged in the package: absent, and read again on the next call.
    store->evictCache();
    EXPECT_FALSE(store->imageData(std::string(imagePath)));
    flipStoredByte(file, *archive);
    const auto repaired = store->imageData(std::string(imagePath));
    ASSERT_TRUE(repaired);
    EXPECT_EQ(toString(*repaired), "image bytes");
}

TEST(DocumentImageStoreTest, ConcurrentFirstReadsShareOneRead)
{
    const auto archive = std::make_shared<OOXMLArchive>(
        fixture::makePackage({{std::string(imagePath), std::string(300000, 'i')}, {"other.png", "o"}}));
    const auto store = std::make_shared<DocumentImageStore>(archive);

    constexpr int threadCount = 8;
    std::vector<std::shared_ptr<const Bytes>> results(threadCount);
    std::barrier start(threadCount);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                results[i] = store->imageData(std::string(imagePath));
                // Another path in between exercises the lock and cache too.
                store->imageData("other.png");
            });
        }
    }
    // Every read makes its own buffer, so one shared buffer means one read.
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->size(), 300000u);
    for (const auto& result : results)
        EXPECT_EQ(result, results[0]);
}

TEST(DocumentImageStoreTest, ImageRunsResolveInlineBytesFirst)
{
    const auto store = std::make_shared<DocumentImageStore>(
        std::make_shared<OOXMLArchive>(fixture::makePackage({{std::string(imagePath), "from package"}})));

    auto both = ImageRun::withData(toBytes("inline"), 10, 20, "alt");
    both.imageStore = store;
    both.imagePath = std::string(imagePath);
    EXPECT_EQ(toString(*both.resolveImageData()), "inline");

    const auto lazy = ImageRun::lazy(store, std::string(imagePath), 30, 40);
    EXPECT_EQ(toString(*lazy.resolveImageData()), "from package");
    EXPECT_EQ(lazy.width, 30);
    EXPECT_EQ(lazy.height, 40);

    ImageRun storeWithoutPath;
    storeWithoutPath.imageStore = store;
    EXPECT_FALSE(storeWithoutPath.resolveImageData());
    EXPECT_FALSE(ImageRun{}.resolveImageData());
    EXPECT_FALSE(ImageRun::lazy(store, "word/media/missing.png", 1, 1).resolveImageData());
}

TEST(DocumentImageStoreTest, TemporaryCopyLivesAsLongAsAnyDocumentOrImageRun)
{
    ScopedTempDirectory folder;
    auto archive = std::make_shared<OOXMLArchive>(fixture::makePackage({{std::string(imagePath), "png"}}));
    auto document = std::make_optional<RichDocument>();
    document->imageStore = std::make_shared<DocumentImageStore>(archive);
    auto run = std::make_optional(ImageRun::lazy(document->imageStore, std::string(imagePath), 1, 1));
    document->blocks.push_back(Paragraph{{*run}, {}});
    archive.reset();
    ASSERT_EQ(packageFiles(folder).size(), 1u);

    auto copy = std::make_optional(*document); // a copy of the document shares the store
    document.reset();
    EXPECT_EQ(packageFiles(folder).size(), 1u);
    copy.reset();
    EXPECT_EQ(packageFiles(folder).size(), 1u);
    EXPECT_EQ(toString(*run->resolveImageData()), "png"); // first read after the documents went
    run.reset();
    EXPECT_TRUE(packageFiles(folder).empty());
}

} // namespace
} // namespace tarno
