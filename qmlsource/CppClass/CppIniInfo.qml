import IniInfo.module 1.0

IniInfo {
}
