#pragma once
// The PAD file the wizard tests serve: the elements the wizard reads, empty
// ones left out.
#include <string>

struct PadContent {
    std::string Version = "2.0";
    std::string DownloadPath = "/files/sample-2.0.zip";  // served by the test server
    std::string InfoUrl = "http://127.0.0.1:9/info.html";
    std::string CompanyUrl;
    std::string SupportEmail;
    std::string Year = "2026", Month = "02", Day = "09";
    std::string SizeK = "120";
    std::string ChangeInfo = "Fixed the printing.";
};

inline std::string Element(const std::string& name, const std::string& value)
{
    return value.empty() ? std::string() : "<" + name + ">" + value + "</" + name + ">\r\n";
}

// downloadUrl: the full address for pad.DownloadPath ("" when none).
inline std::string PadText(const PadContent& pad, const std::string& downloadUrl)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n<XML_DIZ_INFO>\r\n";
    text += Element("Company_WebSite_URL", pad.CompanyUrl);
    text += Element("Support_Email", pad.SupportEmail);
    text += Element("Program_Version", pad.Version);
    text += Element("Program_Release_Month", pad.Month);
    text += Element("Program_Release_Day", pad.Day);
    text += Element("Program_Release_Year", pad.Year);
    text += Element("File_Size_K", pad.SizeK);
    text += Element("Program_Change_Info", pad.ChangeInfo);
    text += Element("Application_Info_URL", pad.InfoUrl);
    text += Element("Primary_Download_URL", downloadUrl);
    text += "</XML_DIZ_INFO>\r\n";
    return text;
}
