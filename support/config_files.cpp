/*
 * Picks the reader for a configuration file by its format: Xml gets ICBSXMLIniFile, and every
 * other format falls back to ZEDEIniFile.
 */
#include "support/config_files.h"

#include "support/xml_ini_file.h"

namespace support {

std::unique_ptr<ZEDEIniFileBase> DiskConfigFileSource::Open(const std::wstring& path,
                                                            ConfigFileFormat format) {
    if (format == ConfigFileFormat::Xml) {
        return std::make_unique<ICBSXMLIniFile>(path);
    }
    return std::make_unique<ZEDEIniFile>(path);
}

} // namespace support
