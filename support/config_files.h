// Opening a server product's configuration file with the reader of its
// format. Callers that decide from configuration files take a
// ConfigFileSource, so that their rules can be tested with files made in
// memory instead of files on disk.
#pragma once

#include <memory>
#include <string>

#include "support/ini_file.h"

namespace support {

enum class ConfigFileFormat {
    Ini, // ZEDEIniFile, addresses "section::key"
    Xml, // ICBSXMLIniFile, addresses "section.key"
};

class ConfigFileSource {
public:
    virtual ~ConfigFileSource() = default;
    // The file at `path` read with the reader of `format`; never null. A
    // missing or unreadable file gives the reader's empty content.
    [[nodiscard]] virtual std::unique_ptr<ZEDEIniFileBase> Open(const std::wstring& path,
                                                                ConfigFileFormat format) = 0;
};

// Reads the files from disk.
class DiskConfigFileSource : public ConfigFileSource {
public:
    [[nodiscard]] std::unique_ptr<ZEDEIniFileBase> Open(const std::wstring& path,
                                                        ConfigFileFormat format) override;
};

} // namespace support
