#pragma once

// A mesh loader for the scene manager's loading tests: it accepts names ending in its extension,
// records each question and load in a shared log, and makes one empty-frame mesh per load.

#include "engine/io/IReadFile.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/IMeshLoader.h"
#include "engine/scene/SAnimatedMesh.h"

#include <string>
#include <vector>

namespace scenetest
{

class TestMeshLoader : public vitrel::scene::IMeshLoader
{
public:
    TestMeshLoader(std::string name, std::string extension, std::vector<std::string>* log,
                   bool makesMesh = true)
        : m_name(std::move(name)), m_extension(std::move(extension)), m_log(log), m_makesMesh(makesMesh)
    {
    }

    bool isALoadableFileExtension(const char* lowerCaseName) const override
    {
        m_log->push_back(m_name + " asked " + lowerCaseName);
        const std::string name(lowerCaseName);
        return name.size() >= m_extension.size() &&
               name.compare(name.size() - m_extension.size(), m_extension.size(), m_extension) == 0;
    }

    vitrel::scene::IAnimatedMesh* createMesh(vitrel::io::IReadFile* file) override
    {
        m_log->push_back(m_name + " loads at " + std::to_string(file->getPos()));
        if (!m_makesMesh)
            return nullptr;
        auto* mesh = new vitrel::scene::SAnimatedMesh(
            boost::intrusive_ptr<vitrel::scene::IMesh>(new vitrel::scene::CMesh()));
        mesh->grab(); // the creation reference handed to the caller
        return mesh;
    }

private:
    std::string m_name;
    std::string m_extension;
    std::vector<std::string>* m_log;
    bool m_makesMesh;
};

} // namespace scenetest
