// The component and item numbers of the configuration page's nodes (two separate
// numberings; the item type orders siblings).
#pragma once

constexpr int ConfigSectionComponentType = 24;
constexpr int ConfigurationComponentType = 29;
constexpr int DeviceComponentType = 30;
constexpr int ConfigIoMappingComponentType = 31;
constexpr int SystemConfigurationComponentType = 32;
constexpr int LocalIoMappingComponentType = 33;
constexpr int ExtendIoMappingRootComponentType = 34;
constexpr int ExtendIoMappingComponentType = 35;

constexpr int ConfigurationItemType = 24;
constexpr int DeviceItemType = 26;
constexpr int ConfigIoMappingItemType = 27;
constexpr int SystemConfigItemType = 28;
constexpr int LocalIoMappingItemType = 28;
constexpr int ExtendIoMappingRootItemType = 29;
constexpr int ExtendIoMappingItemType = 30;
constexpr int ConfigSectionItemType = 35;
