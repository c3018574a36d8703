/*
 * Compares three ways of reading one generated XML document: two pull readers that walk it node by
 * node, and TinyXML, which builds a whole tree. LargeDocument() supplies the same bytes to all
 * three, and ReadAllNodes() holds the loop that both pull readers share. Throughput is reported in
 * document bytes, so the rates can be compared directly.
 */
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IXMLReader.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>
#include <vector>

using namespace vitrel::io;

namespace
{

// A scene-like document of about 1.5 MB: nested nodes with attribute elements, comments and text.
const std::string& LargeDocument()
{
    // Built on the first call and kept until the program ends, so the pointers handed to the
    // readers stay valid.
    static const std::string document = []
    {
        std::string text = "<?xml version=\"1.0\"?>\n<scene>\n";
        for (int i = 0; i < 4000; ++i)
        {
            const std::string n = std::to_string(i);
            text +=
                "\t<node type=\"mesh\" id=\"" + n + "\">\n\t\t<!-- node " + n + " -->\n\t\t<attributes>\n";
            // The &amp; gives the parsers an entity to deal with in each of the 4000 nodes.
            text += "\t\t\t<string name=\"Name\" value=\"crate &amp; barrel " + n + "\" />\n";
            text += "\t\t\t<vector3d name=\"Position\" value=\"" + n + ".5, -2.25, 3\" />\n";
            text += "\t\t\t<float name=\"Scale\" value=\"1.5\" />\n";
            text += "\t\t\t<bool name=\"Visible\" value=\"true\" />\n";
            text += "\t\t</attributes>\n\t\t<userData>free text for node " + n + "</userData>\n\t</node>\n";
        }
        text += "</scene>\n";
        return text;
    }();
    return document;
}

// create is the factory of the reader under test. Opening the file, creating the reader and
// dropping it are all inside the timed loop.
template <class Reader>
void ReadAllNodes(benchmark::State& state, Reader* (*create)(IReadFile*))
{
    const std::string& document = LargeDocument();
    for (auto _ : state)
    {
        // The bytes still belong to the static string; the cast only satisfies the parameter type,
        // and nothing may free or alter them.
        IReadFile* file = createMemoryReadFile(const_cast<char*>(document.data()),
                                               static_cast<long>(document.size()), "bench.xml", false);
        Reader* reader = create(file);
        // Gives up this function's reference only. The reader is still used below, so it must hold
        // whatever it needs of the file itself.
        file->drop();
        int attributes = 0;
        while (reader->read())
            attributes += reader->getAttributeCount();
        benchmark::DoNotOptimize(attributes);
        reader->drop();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(document.size()));
}

void BM_PullReaderWide(benchmark::State& state)
{
    ReadAllNodes<IXMLReader>(state, &createIXMLReader);
}

void BM_PullReaderNarrow(benchmark::State& state)
{
    ReadAllNodes<IXMLReaderUTF8>(state, &createIXMLReaderUTF8);
}

void BM_TinyXmlParse(benchmark::State& state)
{
    const std::string& document = LargeDocument();
    for (auto _ : state)
    {
        // Constructed inside the loop, so that allocating and freeing the tree counts towards the
        // time.
        TiXmlDocument parsed;
        parsed.Parse(document.c_str(), nullptr, TIXML_ENCODING_UTF8);
        benchmark::DoNotOptimize(parsed.RootElement());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(document.size()));
}

} // namespace

BENCHMARK(BM_PullReaderWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PullReaderNarrow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlParse)->Unit(benchmark::kMillisecond);
