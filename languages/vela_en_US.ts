<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>AvoidCollisionText</name>
    <message>
        <source>强度</source>
        <translation>Intensity</translation>
    </message>
</context>
<context>
    <name>CmdDialog</name>
    <message>
        <source>连接失败：</source>
        <translation>Connection failed:</translation>
    </message>
    <message>
        <source>连接成功：</source>
        <translation>Connection successful:</translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>停止启动</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>设置同步模式：</source>
        <translation>Set synchronization mode:</translation>
    </message>
    <message>
        <source>设置工作周期：</source>
        <translation>Set work cycle:</translation>
    </message>
    <message>
        <source>工作周期设置有误，请重新设置</source>
        <translation>The work cycle setting is incorrect, please reset it</translation>
    </message>
    <message>
        <source>设置作用距离失败</source>
        <translation>Set range failed</translation>
    </message>
    <message>
        <source>设置作用距离：</source>
        <translation>Set range:</translation>
    </message>
    <message>
        <source>设置周期失败</source>
        <translation>Set cycle failed</translation>
    </message>
    <message>
        <source>设置发射功率：</source>
        <translation>Set transmitting power:</translation>
    </message>
    <message>
        <source>停止被动检测</source>
        <translation>Stop passive detection</translation>
    </message>
    <message>
        <source>被动检测</source>
        <translation>Passive detection</translation>
    </message>
    <message>
        <source>设置信号模式失败</source>
        <translation>Set signal mode failed</translation>
    </message>
    <message>
        <source>设置tvg失败</source>
        <translation>Set tvg failed</translation>
    </message>
    <message>
        <source>设置tvg：</source>
        <translation>Set tvg:</translation>
    </message>
    <message>
        <source>设置声速失败</source>
        <translation>Set sound velocity failed</translation>
    </message>
    <message>
        <source>上传数据源失败：</source>
        <translation>Upload source failed:</translation>
    </message>
    <message>
        <source>设置窗函数失败</source>
        <translation>Set window function failed</translation>
    </message>
    <message>
        <source>设置高级TVG失败</source>
        <translation>Set manual TVG failed</translation>
    </message>
    <message>
        <source>设置亮度失败</source>
        <translation>Set Brightness failed</translation>
    </message>
    <message>
        <source>设置动态改善失败</source>
        <translation>Set dynamic improvement failed</translation>
    </message>
    <message>
        <source>设置接收ip和端口失败</source>
        <translation>Set receiving IP and port failed</translation>
    </message>
    <message>
        <source>设置接收ip和端口成功</source>
        <translation>Set receiving IP and port successful</translation>
    </message>
    <message>
        <source> 接收端口：</source>
        <translation> Port:</translation>
    </message>
    <message>
        <source>设置距离分辨率失败</source>
        <translation>Set range resolution failed</translation>
    </message>
    <message>
        <source>设置角度分辨率失败</source>
        <translation>Set angle resolution failed</translation>
    </message>
    <message>
        <source>设置伽马系数失败</source>
        <translation>Set gamma failed</translation>
    </message>
    <message>
        <source>设置静态IP使能失败</source>
        <translation>Set static IP enablement failed</translation>
    </message>
    <message>
        <source>设置工作模式失败</source>
        <translation>Set working mode failed</translation>
    </message>
    <message>
        <source>UTC授时失败</source>
        <translation>UTC timing failed</translation>
    </message>
    <message>
        <source>UTC授时</source>
        <translation>UTC time service</translation>
    </message>
    <message>
        <source>设置发射模式模式失败</source>
        <translation>Set transmitter mode failed</translation>
    </message>
    <message>
        <source>设置发射模式：</source>
        <translation>Set transmitter mode:</translation>
    </message>
    <message>
        <source>设置垂直开角失败</source>
        <translation>Set vertical opening angle failed</translation>
    </message>
    <message>
        <source>设置垂直开角：</source>
        <translation>Set vertical opening angle:</translation>
    </message>
    <message>
        <source>保存配置失败</source>
        <translation>Save configuration failed</translation>
    </message>
    <message>
        <source>保存配置成功</source>
        <translation>Save configuration successful</translation>
    </message>
    <message>
        <source>恢复出厂失败</source>
        <translation>Reset failed</translation>
    </message>
    <message>
        <source>恢复出厂成功</source>
        <translation>Reset successful</translation>
    </message>
    <message>
        <source>设置trx25DDirectionAngle：</source>
        <translation>Set trx25DDirectionAngle:</translation>
    </message>
    <message>
        <source>设置频率失败</source>
        <translation>Set frequency failed</translation>
    </message>
    <message>
        <source>设置被动检测频率失败</source>
        <translation>Set passive detection frequency failed</translation>
    </message>
    <message>
        <source>设置firN失败</source>
        <translation>Set firN failed</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>查询版本失败，请重试</source>
        <translation>Version query failed, please try again</translation>
    </message>
    <message>
        <source>设置udp数据上传失败</source>
        <translation>Set udp data upload failed</translation>
    </message>
    <message>
        <source>设置udp数据上传：</source>
        <translation>Set udp data upload:</translation>
    </message>
    <message>
        <source>设置默认ip失败</source>
        <translation>Set default IP address failed</translation>
    </message>
    <message>
        <source>设置信号模式：</source>
        <translation>Set signal mode:</translation>
    </message>
    <message>
        <source>版本信息</source>
        <translation>Version Information</translation>
    </message>
    <message>
        <source>查询版本号超时，请重试</source>
        <translation>Version number query timeout, please try again</translation>
    </message>
    <message>
        <source>设置同步模式失败</source>
        <translation>Set synchronization mode failed</translation>
    </message>
    <message>
        <source>设置工作周期失败</source>
        <translation>Set work cycle failed</translation>
    </message>
    <message>
        <source>设置同步延迟失败</source>
        <translation>Set synchronization delay failed</translation>
    </message>
    <message>
        <source>设置同步延迟：</source>
        <translation>Set synchronization delay:</translation>
    </message>
    <message>
        <source>设置声速：</source>
        <translation>Set sound velocity:</translation>
    </message>
    <message>
        <source>上传数据源：</source>
        <translation>Upload source:</translation>
    </message>
    <message>
        <source>设置窗函数：</source>
        <translation>Set window function:</translation>
    </message>
    <message>
        <source>设置高级TVG：</source>
        <translation>Set manual TVG:</translation>
    </message>
    <message>
        <source>设置亮度：</source>
        <translation>Set brightness:</translation>
    </message>
    <message>
        <source>设置动态改善：</source>
        <translation>Set dynamic improvement:</translation>
    </message>
    <message>
        <source>接收ip：</source>
        <translation>Receive IP address:</translation>
    </message>
    <message>
        <source>设置距离分辨率：</source>
        <translation>Set range resolution:</translation>
    </message>
    <message>
        <source>设置伽马系数：</source>
        <translation>Set gamma:</translation>
    </message>
    <message>
        <source>设置静态IP使能：</source>
        <translation>Set static IP enablement:</translation>
    </message>
    <message>
        <source>设置工作模式：</source>
        <translation>Set working mode:</translation>
    </message>
    <message>
        <source>设置trx25DDirectionAngle失败</source>
        <translation>Set trx25DDirectionAngle failed</translation>
    </message>
    <message>
        <source>设置频率：</source>
        <translation>Set frequency:</translation>
    </message>
    <message>
        <source>设置被动检测频率：</source>
        <translation>Set passive detection frequency:</translation>
    </message>
    <message>
        <source>设置firN：</source>
        <translation>Set firN:</translation>
    </message>
    <message>
        <source>设置默认ip：</source>
        <translation>Set default IP address:</translation>
    </message>
    <message>
        <source>设置中值滤波失败</source>
        <translation>Set filter failed</translation>
    </message>
    <message>
        <source>中值滤波：</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>设置发射功率失败</source>
        <translation>Set transmit power failed</translation>
    </message>
    <message>
        <source>设置检测阈值失败</source>
        <translation>Set detection threshold failed</translation>
    </message>
    <message>
        <source>设置2.5D朝向：</source>
        <translation>Set 2.5D direction: </translation>
    </message>
    <message>
        <source>设置2.5D朝向失败</source>
        <translation>Setting the 2.5D direction failed</translation>
    </message>
</context>
<context>
    <name>ConnectToSonar</name>
    <message>
        <source> 连接声呐</source>
        <translation> Connect Sonar</translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>搜索中</source>
        <translation>Searching</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop Search</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>ip地址格式错误，例如：192.168.1.100</source>
        <translation>The ip address format is incorrect, for example: 192.168.1.100</translation>
    </message>
</context>
<context>
    <name>CppCmdDialog</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>tcp连接异常，请重新建立连接</source>
        <translation>The TCP connection is abnormal, please re-establish the connection</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>校准指南针失败</source>
        <translation>Compass Calibration Failed</translation>
    </message>
    <message>
        <source>校准指南针成功</source>
        <translation>Compass Calibration Successful</translation>
    </message>
    <message>
        <source>压力归零成功</source>
        <translation>Sensor Calibration Successful</translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation>Operation Timeout</translation>
    </message>
    <message>
        <source>工作周期超出范围</source>
        <translation>Work cycle is out of range</translation>
    </message>
    <message>
        <source>指令未发出，请检查连接</source>
        <translation>The command was not sent; check the connection</translation>
    </message>
</context>
<context>
    <name>CppInformationCenter</name>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>已连接：</source>
        <translation>Connected: </translation>
    </message>
    <message>
        <source>连接中</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>点击连接声纳</source>
        <translation>Connect Sonar</translation>
    </message>
</context>
<context>
    <name>DirectionAndAngle</name>
    <message>
        <source>开角：</source>
        <translation>Angle:</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>set</translation>
    </message>
    <message>
        <source>朝向：</source>
        <translation>Orientation:</translation>
    </message>
</context>
<context>
    <name>FileRead</name>
    <message>
        <source>回放数据：</source>
        <translation>Playback data:</translation>
    </message>
    <message>
        <source>结束回放</source>
        <translation>Stop Playback</translation>
    </message>
    <message>
        <source>回放文件读取失败，结束回放</source>
        <translation>The playback file could not be read; playback stopped</translation>
    </message>
    <message>
        <source>%1 的最后一条记录不完整（%2 字节），只回放完整的记录</source>
        <translation>%1 ends in an incomplete record (%2 bytes); only whole records are played</translation>
    </message>
    <message>
        <source>缺少续存文件 %1，回放到此为止，%2 及以后的文件不回放</source>
        <translation>The continuation file %1 is missing; playback stops there, %2 and later files are not played</translation>
    </message>
    <message>
        <source>%1 不是 %2 的续存文件，回放到此为止</source>
        <translation>%1 does not continue %2; playback stops there</translation>
    </message>
</context>
<context>
    <name>FileSave</name>
    <message>
        <source>无数据</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>保存数据：</source>
        <translation>Save data:</translation>
    </message>
    <message>
        <source>保存数据完成</source>
        <translation>The data is saved</translation>
    </message>
    <message>
        <source>保存数据失败：</source>
        <translation>Saving the data failed:</translation>
    </message>
    <message>
        <source>%1 已存在，未改动该文件；本次录制改存为 %2</source>
        <translation>%1 already exists and is left untouched; this recording is saved as %2</translation>
    </message>
    <message>
        <source>%1 已有旧的续存文件（%2），本次录制改存为 %3</source>
        <translation>%1 has continuation files left from an earlier recording (%2); this recording is saved as %3</translation>
    </message>
    <message>
        <source>保存数据失败：%1（%2），文件保留到最后一条完整记录</source>
        <translation>Saving the data failed: %1 (%2); the file is kept up to its last whole record</translation>
    </message>
    <message>
        <source>保存数据未完成：录制跟不上数据，丢失 %1 个数据包</source>
        <translation>The data is not completely saved: the recording fell behind and lost %1 packets</translation>
    </message>
    <message>
        <source>续存文件名 %1 已被占用，未改动该文件；录制改存为 %2</source>
        <translation>The continuation name %1 is taken; that file is left alone and the recording continues as %2</translation>
    </message>
    <message>
        <source>无法开始录制：%1（%2）</source>
        <translation>Recording could not start: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>FunctionBtn</name>
    <message>
        <source>选择文件</source>
        <translation>Choose File</translation>
    </message>
    <message>
        <source>DB文件 (*.DB)</source>
        <translation>DB file (*.DB)</translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation>Choose Folder</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>启动</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>已启动</source>
        <translation>Started</translation>
    </message>
    <message>
        <source>未启动</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>发射</source>
        <translation>Transmitter Enable</translation>
    </message>
    <message>
        <source>关闭发射</source>
        <translation>Transmitter Disable</translation>
    </message>
    <message>
        <source>已发射</source>
        <translation>Transmitter Enable</translation>
    </message>
    <message>
        <source>未发射</source>
        <translation>Transmitter Disable</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>回放</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>停止回放</source>
        <translation>Stop Playback</translation>
    </message>
    <message>
        <source>测距</source>
        <translation>Ranging</translation>
    </message>
    <message>
        <source>截屏</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>窗口</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>图像</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>网格</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>Flip Horizontal</translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>Flip Vertical</translation>
    </message>
    <message>
        <source>色板</source>
        <translation>Color Pattern</translation>
    </message>
    <message>
        <source>同步启动</source>
        <translation>Synchronous Start</translation>
    </message>
    <message>
        <source>同步停止</source>
        <translation>Synchronous Stop</translation>
    </message>
    <message>
        <source>无法打开文件对话框</source>
        <translation>The file dialog cannot be opened</translation>
    </message>
    <message>
        <source>被动检测</source>
        <translation>Passive detection</translation>
    </message>
    <message>
        <source>停止被动检测</source>
        <translation>Stop passive detection</translation>
    </message>
    <message>
        <source>截图已保存：%1</source>
        <translation>Screenshot saved: %1</translation>
    </message>
    <message>
        <source>截图保存失败</source>
        <translation>The screenshot could not be saved</translation>
    </message>
    <message>
        <source>保存记录文件</source>
        <translation>Save Recording</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>添加书签</source>
        <translation>Add bookmark</translation>
    </message>
</context>
<context>
    <name>GammaSlider</name>
    <message>
        <source>对比度</source>
        <translation>Gamma</translation>
    </message>
</context>
<context>
    <name>GeneralSlider</name>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
</context>
<context>
    <name>LinkHealthText</name>
    <message>
        <source>丢包 %1</source>
        <translation>Packet loss %1</translation>
    </message>
    <message>
        <source>跳帧 %1</source>
        <translation>Frames skipped %1</translation>
    </message>
    <message>
        <source>缓存溢出 %1</source>
        <translation>Buffer overruns %1</translation>
    </message>
    <message>
        <source>链路状态（最近 %1 秒 / 累计）</source>
        <translation>Link status (last %1 s / total)</translation>
    </message>
    <message>
        <source>数据报</source>
        <translation>Datagrams</translation>
    </message>
    <message>
        <source>丢包率</source>
        <translation>Packet loss rate</translation>
    </message>
    <message>
        <source>内核丢弃</source>
        <translation>Dropped by the kernel</translation>
    </message>
    <message>
        <source>超长数据报</source>
        <translation>Oversized datagrams</translation>
    </message>
    <message>
        <source>过短数据报</source>
        <translation>Datagrams too short</translation>
    </message>
    <message>
        <source>包头错误</source>
        <translation>Bad headers</translation>
    </message>
    <message>
        <source>完整帧</source>
        <translation>Complete frames</translation>
    </message>
    <message>
        <source>不完整帧</source>
        <translation>Incomplete frames</translation>
    </message>
    <message>
        <source>缺失包</source>
        <translation>Missing packets</translation>
    </message>
    <message>
        <source>追帧跳过</source>
        <translation>Frames skipped to catch up</translation>
    </message>
    <message>
        <source>成像帧</source>
        <translation>Frames formed</translation>
    </message>
    <message>
        <source>绘制帧</source>
        <translation>Frames drawn</translation>
    </message>
    <message>
        <source>跳过绘制</source>
        <translation>Frames not drawn</translation>
    </message>
    <message>
        <source>缓存溢出（处理）</source>
        <translation>Buffer overruns (processing)</translation>
    </message>
    <message>
        <source>缓存溢出（录制）</source>
        <translation>Buffer overruns (recording)</translation>
    </message>
    <message>
        <source>他源拒收 %1</source>
        <translation>Other sources %1</translation>
    </message>
    <message>
        <source>他源数据报</source>
        <translation>Datagrams from other sources</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>无法在 %1 接收声纳数据，已改为在所有地址接收</source>
        <translation>Cannot receive sonar data on %1; now receiving on all addresses</translation>
    </message>
    <message>
        <source>设置无法保存：</source>
        <translation>Settings cannot be saved: </translation>
    </message>
    <message>
        <source>设置文件无法读取，已使用默认值：</source>
        <translation>A settings file could not be read; the defaults stand: </translation>
    </message>
</context>
<context>
    <name>MainWindowFooter</name>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>保存回放中</source>
        <translation>Saving Replay</translation>
    </message>
    <message>
        <source>保存中</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>回放中</source>
        <translation>Replaying</translation>
    </message>
    <message>
        <source>开发者</source>
        <translation>Developer</translation>
    </message>
    <message>
        <source>特殊用户</source>
        <translation>Special</translation>
    </message>
    <message>
        <source>标准用户</source>
        <translation>Standard</translation>
    </message>
</context>
<context>
    <name>MaxDistSlider</name>
    <message>
        <source>距离</source>
        <translation>Range</translation>
    </message>
</context>
<context>
    <name>MyMessageDialogStyle</name>
    <message>
        <source>确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!</source>
        <translation>Are you sure you want to start calibration? This will take 100 seconds, during which no operation will be possible!</translation>
    </message>
    <message>
        <source>确认校准</source>
        <translation>Confirm Calibration</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>MySettingBtnStyle</name>
    <message>
        <source>设置</source>
        <translation>set</translation>
    </message>
</context>
<context>
    <name>PitchAndRoll</name>
    <message>
        <source>提示:姿态偏角过大！</source>
        <translation>Tip: attitude angle too large!</translation>
    </message>
</context>
<context>
    <name>Processing</name>
    <message>
        <source>DB 转 mp4 开始</source>
        <translation>DB to mp4 conversion started</translation>
    </message>
    <message>
        <source>DB 转 mp4 结束</source>
        <translation>DB to mp4 conversion completed</translation>
    </message>
    <message>
        <source>截图已保存：%1</source>
        <translation>Screenshot saved: %1</translation>
    </message>
    <message>
        <source>截图保存失败</source>
        <translation>The screenshot could not be saved</translation>
    </message>
</context>
<context>
    <name>ProjectionScreen</name>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>投屏失败，请检查是否有外接显示屏</source>
        <translation>Screen projection failed, please check whether there is an external display</translation>
    </message>
</context>
<context>
    <name>ReadFileCtl</name>
    <message>
        <source>上一帧</source>
        <translation>Previous Frame</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>下一帧</source>
        <translation>Next Frame</translation>
    </message>
    <message>
        <source>倍速</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>停止回放</source>
        <translation>Stop Playback</translation>
    </message>
    <message>
        <source>索引中</source>
        <translation>Indexing</translation>
    </message>
    <message>
        <source>文件中没有帧</source>
        <translation>The file holds no frames</translation>
    </message>
    <message>
        <source>入点</source>
        <translation>Mark in</translation>
    </message>
    <message>
        <source>出点</source>
        <translation>Mark out</translation>
    </message>
    <message>
        <source>添加书签</source>
        <translation>Add bookmark</translation>
    </message>
    <message>
        <source>导出片段</source>
        <translation>Export clip</translation>
    </message>
    <message>
        <source>书签说明（可留空）</source>
        <translation>Bookmark text (may stay empty)</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>DB文件 (*.DB)</source>
        <translation>DB files (*.DB)</translation>
    </message>
    <message>
        <source>MP4文件 (*.mp4)</source>
        <translation>MP4 files (*.mp4)</translation>
    </message>
</context>
<context>
    <name>Reconnection</name>
    <message>
        <source>与声纳的连接已断开，正在重新搜索</source>
        <translation>Connection to the sonar lost; searching again</translation>
    </message>
    <message>
        <source>与声纳的连接已断开，正在重新连接</source>
        <translation>Connection to the sonar lost; reconnecting</translation>
    </message>
    <message>
        <source>与声纳的连接已断开</source>
        <translation>Connection to the sonar lost</translation>
    </message>
    <message>
        <source>已失去 %1；已连接 %2，地址 %3</source>
        <translation>lost %1; connected to %2 at %3</translation>
    </message>
</context>
<context>
    <name>SearchDev</name>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>断开并重新建立连接</source>
        <translation>Disconnect and reconnect</translation>
    </message>
    <message>
        <source>无网络</source>
        <translation>No network</translation>
    </message>
    <message>
        <source>连接超时：</source>
        <translation>Connection timeout:</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
</context>
<context>
    <name>SensorMsg</name>
    <message>
        <source>深度：</source>
        <translation>Depth: </translation>
    </message>
</context>
<context>
    <name>Setting</name>
    <message>
        <source> 设置</source>
        <translation> Settings</translation>
    </message>
    <message>
        <source>工作参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>声呐配置</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>显示设置</source>
        <translation>Display</translation>
    </message>
</context>
<context>
    <name>SettingNames</name>
    <message>
        <source>未定义的同步模式</source>
        <translation>Undefined synchronization mode</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>淡-浅</source>
        <translation>Fresh water shallow</translation>
    </message>
    <message>
        <source>海-浅</source>
        <translation>Sea shallow</translation>
    </message>
    <message>
        <source>淡-中等深</source>
        <translation>Fresh water medium depth</translation>
    </message>
    <message>
        <source>海-中等深</source>
        <translation>Sea medium depth</translation>
    </message>
    <message>
        <source>淡-深</source>
        <translation>Fresh water deep</translation>
    </message>
    <message>
        <source>海-深</source>
        <translation>Sea deep</translation>
    </message>
    <message>
        <source>固定C=15</source>
        <translation>Fixed coefficient 15</translation>
    </message>
    <message>
        <source>固定C=30</source>
        <translation>Fixed coefficient 30</translation>
    </message>
    <message>
        <source>未定义的图像类型</source>
        <translation>Undefined image type</translation>
    </message>
</context>
<context>
    <name>ShowSetting</name>
    <message>
        <source>投屏：</source>
        <translation>Projection Screen:</translation>
    </message>
    <message>
        <source>避碰显示：</source>
        <translation>Collision Avoidance Display:</translation>
    </message>
    <message>
        <source>姿态显示：</source>
        <translation>Attitude Indicator Display:</translation>
    </message>
    <message>
        <source>折线：</source>
        <translation>Broken Line:</translation>
    </message>
    <message>
        <source>网格：</source>
        <translation>Grid:</translation>
    </message>
    <message>
        <source>DB 转 evd 开始</source>
        <translation>DB to evd conversion started</translation>
    </message>
    <message>
        <source>DB 转 evd 结束</source>
        <translation>DB to evd conversion completed</translation>
    </message>
    <message>
        <source>解调数据显示方式：</source>
        <translation>Demodulation Data Display Mode:</translation>
    </message>
    <message>
        <source>扇形</source>
        <translation>Sector</translation>
    </message>
    <message>
        <source>全屏</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>DB文件 (*.DB)</source>
        <translation>DB file (*.DB)</translation>
    </message>
    <message>
        <source>DB 转 evd：</source>
        <translation>DB to evd:</translation>
    </message>
    <message>
        <source>语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>DB转图片：</source>
        <translation>DB to image:</translation>
    </message>
    <message>
        <source>滤波参数：</source>
        <translation>Filter Parameter:</translation>
    </message>
    <message>
        <source>DB 转 mp4：</source>
        <translation>DB to mp4:</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Choose File</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>视频编码：</source>
        <translation>Video Codec:</translation>
    </message>
    <message>
        <source>H.264（网页可播放）</source>
        <translation>H.264 (plays in web browsers)</translation>
    </message>
    <message>
        <source>网页观看：</source>
        <translation>Web View:</translation>
    </message>
    <message>
        <source>时间显示：</source>
        <translation>Time Display:</translation>
    </message>
    <message>
        <source>本机时区</source>
        <translation>PC Time Zone</translation>
    </message>
    <message>
        <source>位置格式：</source>
        <translation>Position format:</translation>
    </message>
    <message>
        <source>位置（%1）：</source>
        <translation>Position (%1):</translation>
    </message>
    <message>
        <source>航向（%1）：</source>
        <translation>Heading (%1):</translation>
    </message>
    <message>
        <source>姿态（%1）：</source>
        <translation>Attitude (%1):</translation>
    </message>
    <message>
        <source>偏移 前/右/下(m)：</source>
        <translation>Offset fwd/stbd/down (m):</translation>
    </message>
    <message>
        <source>艏向偏移(°)：</source>
        <translation>Heading offset (°):</translation>
    </message>
    <message>
        <source>度分</source>
        <translation>Deg min</translation>
    </message>
    <message>
        <source>度</source>
        <translation>Degrees</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>声纳</source>
        <translation>Head</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>导航源：</source>
        <translation>Navigation sources:</translation>
    </message>
</context>
<context>
    <name>SonarConfig</name>
    <message>
        <source> 指南针校准</source>
        <translation> Compass Calibration</translation>
    </message>
    <message>
        <source>确认校准</source>
        <translation>Confirm Calibration</translation>
    </message>
    <message>
        <source>确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!</source>
        <translation>Are you sure you want to start calibration? This will take 100 seconds, during which no operation will be possible!</translation>
    </message>
    <message>
        <source> 压力校准</source>
        <translation> Sensor Calibration</translation>
    </message>
    <message>
        <source> 保存配置</source>
        <translation> Save Configuration</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>启动状态下无法保存！</source>
        <translation>Cannot save in start state!</translation>
    </message>
    <message>
        <source> 恢复出厂配置</source>
        <translation> Restore Factory Settings</translation>
    </message>
    <message>
        <source> 授时</source>
        <translation> Time Service</translation>
    </message>
    <message>
        <source> 版本信息</source>
        <translation> Version Information</translation>
    </message>
    <message>
        <source> 升级程序</source>
        <translation> Firmware Upgrade</translation>
    </message>
    <message>
        <source>程序升级已完成，请重新上电</source>
        <translation>The program upgrade has been completed. Please power on the device again</translation>
    </message>
    <message>
        <source>正在升级程序，请稍候</source>
        <translation>The program is being upgraded. Please wait a moment</translation>
    </message>
</context>
<context>
    <name>SonarStatusMsg</name>
    <message>
        <source>帧号：</source>
        <translation>Frame: </translation>
    </message>
    <message>
        <source>最大值通道：</source>
        <translation>Maximum value channel: </translation>
    </message>
</context>
<context>
    <name>SonarStatusText</name>
    <message>
        <source>声纳已断开</source>
        <translation>Sonar lost</translation>
    </message>
    <message>
        <source>无数据</source>
        <translation>No data</translation>
    </message>
</context>
<context>
    <name>StandardUserSetting</name>
    <message>
        <source> 指南针校准</source>
        <translation> Compass Calibration</translation>
    </message>
    <message>
        <source>确认校准</source>
        <translation>Confirm Calibration</translation>
    </message>
    <message>
        <source>确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!</source>
        <translation>Are you sure you want to start calibration? This will take 100 seconds, during which no operation will be possible!</translation>
    </message>
    <message>
        <source> 压力校准</source>
        <translation> Sensor Calibration</translation>
    </message>
    <message>
        <source> 版本信息</source>
        <translation> Version Information</translation>
    </message>
    <message>
        <source> 升级程序</source>
        <translation> Firmware Upgrade</translation>
    </message>
    <message>
        <source>程序升级已完成，请重新上电</source>
        <translation>The program upgrade has been completed. Please power on the device again</translation>
    </message>
    <message>
        <source>正在升级程序，请稍候</source>
        <translation>The program is being upgraded. Please wait a moment</translation>
    </message>
    <message>
        <source>作用距离(m)：</source>
        <translation>Range(m):</translation>
    </message>
    <message>
        <source>发射模式：</source>
        <translation>Transmitter Mode:</translation>
    </message>
    <message>
        <source>宽波束1</source>
        <translation>Wide Beam 1</translation>
    </message>
    <message>
        <source>宽波束2</source>
        <translation>Wide Beam 2</translation>
    </message>
    <message>
        <source>窄波束</source>
        <translation>Narrow Beam</translation>
    </message>
    <message>
        <source>语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>滤波参数：</source>
        <translation>Filter Parameter:</translation>
    </message>
</context>
<context>
    <name>WarnMsgDialog</name>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WorkModelSlider</name>
    <message>
        <source>模式</source>
        <translation>Mode</translation>
    </message>
</context>
<context>
    <name>WorkingParameters</name>
    <message>
        <source>同步模式：</source>
        <translation>Synchronous:</translation>
    </message>
    <message>
        <source>信号模式：</source>
        <translation>Signal:</translation>
    </message>
    <message>
        <source>窗函数：</source>
        <translation>Window Func:</translation>
    </message>
    <message>
        <source>udp数据上传：</source>
        <translation>udp Upload:</translation>
    </message>
    <message>
        <source>上传数据源：</source>
        <translation>Upload Source:</translation>
    </message>
    <message>
        <source>动态改善：</source>
        <translation>Improve:</translation>
    </message>
    <message>
        <source>静态IP使能：</source>
        <translation>Fixed IP Enable:</translation>
    </message>
    <message>
        <source>发射模式：</source>
        <translation>Transmitter Mode:</translation>
    </message>
    <message>
        <source>宽波束1</source>
        <translation>Wide Beam 1</translation>
    </message>
    <message>
        <source>宽波束2</source>
        <translation>Wide Beam 2</translation>
    </message>
    <message>
        <source>窄波束</source>
        <translation>Narrow Beam</translation>
    </message>
    <message>
        <source>中值滤波：</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>作用距离(m)：</source>
        <translation>Range(m):</translation>
    </message>
    <message>
        <source>亮度设置：</source>
        <translation>Brightness:</translation>
    </message>
    <message>
        <source>同步延迟(s)：</source>
        <translation>Synchronous Delay:</translation>
    </message>
    <message>
        <source>中心频率(kHz)：</source>
        <translation>Frequency(kHz):</translation>
    </message>
    <message>
        <source>声速(m/s)：</source>
        <translation>Sound Velocity(m/s):</translation>
    </message>
    <message>
        <source>开角(°)：</source>
        <translation>Angle(°):</translation>
    </message>
    <message>
        <source>doa频率：</source>
        <translation>doaFrequency:</translation>
    </message>
    <message>
        <source>doa角度：</source>
        <translation>doaAngle:</translation>
    </message>
    <message>
        <source>TVG高级：</source>
        <translation>Manual TVG:</translation>
    </message>
    <message>
        <source>距离分辨率(mm)：</source>
        <translation>Range Resolution(mm):</translation>
    </message>
    <message>
        <source>工作周期(s/帧)：</source>
        <translation>Cycle(s/frame):</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>auto</translation>
    </message>
    <message>
        <source>发射功率：</source>
        <translation>Transmitting Power:</translation>
    </message>
    <message>
        <source>声呐静态IP：</source>
        <translation>Fixed IP Setting:</translation>
    </message>
    <message>
        <source>此操作会修改声纳设备的ip！</source>
        <translation>This operation will modify the ip of the sonar device!</translation>
    </message>
    <message>
        <source>ip地址格式错误，例如：192.168.1.100</source>
        <translation>The ip address format is incorrect, for example: 192.168.1.100</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>启动状态下无法修改ip！</source>
        <translation>The IP cannot be modified when it is in the startup state!</translation>
    </message>
    <message>
        <source>接收IP：</source>
        <translation>Received IP:</translation>
    </message>
    <message>
        <source> 端口：</source>
        <translation> Port:</translation>
    </message>
    <message>
        <source>相控发射模式：</source>
        <translation>Phase Control:</translation>
    </message>
    <message>
        <source>波束24°</source>
        <translation>Beam24°</translation>
    </message>
    <message>
        <source>波束12°</source>
        <translation>Beam12°</translation>
    </message>
    <message>
        <source>波束6°</source>
        <translation>Beam6°</translation>
    </message>
    <message>
        <source>接收机程序升级：</source>
        <translation>Receiver Upgrade:</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>set</translation>
    </message>
    <message>
        <source>检测阈值：</source>
        <translation>Threshold Detection:</translation>
    </message>
    <message>
        <source>此操作会将声纳设备的ip修改为 %1！</source>
        <translation>This changes the address of the sonar to %1!</translation>
    </message>
</context>
<context>
    <name>FileWriteEchoView</name>
    <message>
        <source>DB 转 evd 失败：文件列表为空</source>
        <translation>DB to evd conversion failed: the file list is empty</translation>
    </message>
    <message>
        <source>DB 转 evd 失败，无法打开：%1</source>
        <translation>DB to evd conversion failed, cannot open: %1</translation>
    </message>
    <message>
        <source>DB 转 evd 已中止</source>
        <translation>DB to evd conversion stopped</translation>
    </message>
    <message>
        <source>DB 转 evd 失败：%1</source>
        <translation>DB to evd conversion failed: %1</translation>
    </message>
    <message>
        <source>DB 转 evd 结束：%1</source>
        <translation>DB to evd conversion completed: %1</translation>
    </message>
    <message>
        <source>DB 转 evd：%1</source>
        <translation>DB to evd: %1</translation>
    </message>
    <message>
        <source>DB 转 evd 未开始：已有一项导出在等待</source>
        <translation>DB to evd not started: another export is already waiting</translation>
    </message>
</context>
<context>
    <name>RecordVideoExport</name>
    <message>
        <source>DB 转 mp4 已中止</source>
        <translation>DB to mp4 conversion stopped</translation>
    </message>
    <message>
        <source>DB 转 mp4 失败：%1</source>
        <translation>DB to mp4 conversion failed: %1</translation>
    </message>
    <message>
        <source>H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它</source>
        <translation>The H.264 encoder could not be opened; the video was written as mp4v instead, which web browsers cannot play</translation>
    </message>
    <message>
        <source>DB 转 mp4 结束：%1</source>
        <translation>DB to mp4 conversion completed: %1</translation>
    </message>
    <message>
        <source>DB 转 mp4：%1</source>
        <translation>DB to mp4: %1</translation>
    </message>
    <message>
        <source>DB 转 mp4 未开始：已有一项导出在等待</source>
        <translation>DB to mp4 not started: another export is already waiting</translation>
    </message>
</context>
<context>
    <name>SettingRules</name>
    <message>
        <source>未知的设置</source>
        <translation>Unknown setting</translation>
    </message>
    <message>
        <source>IPv4 地址，如 192.168.1.100：首段 1 – 223，其余 0 – 255</source>
        <translation>IPv4 address such as 192.168.1.100: first part 1 – 223, others 0 – 255</translation>
    </message>
    <message>
        <source>整数 0 – 100，或 255（自动）</source>
        <translation>Whole number 0 – 100, or 255 (automatic)</translation>
    </message>
    <message>
        <source>整数 %1 – %2</source>
        <translation>Whole number %1 – %2</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>A number</translation>
    </message>
    <message>
        <source>大于 %1</source>
        <translation>Greater than %1</translation>
    </message>
    <message>
        <source>不小于 %1</source>
        <translation>At least %1</translation>
    </message>
    <message>
        <source>大于 %1，不大于 %2</source>
        <translation>Greater than %1, at most %2</translation>
    </message>
</context>
<context>
    <name>CurveRangeText</name>
    <message>
        <source>最小值,最大值[,刻度数]：最小值小于最大值，刻度数 2 – 100</source>
        <translation>min,max[,ticks]: min below max, ticks 2 – 100</translation>
    </message>
</context>
<context>
    <name>PointerReadout</name>
    <message>
        <source>距离 %1 m  方位 %2°</source>
        <translation>Range %1 m  Bearing %2°</translation>
    </message>
</context>
<context>
    <name>DemodulationCurve</name>
    <message>
        <source>解调数据折线图</source>
        <translation>Demodulation chart</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>强度X：</source>
        <translation>Strength X:</translation>
    </message>
    <message>
        <source>强度Y：</source>
        <translation>Strength Y:</translation>
    </message>
    <message>
        <source>相位X：</source>
        <translation>Phase X:</translation>
    </message>
    <message>
        <source>相位Y：</source>
        <translation>Phase Y:</translation>
    </message>
    <message>
        <source>全通道X：</source>
        <translation>All channels X:</translation>
    </message>
    <message>
        <source>全通道Y：</source>
        <translation>All channels Y:</translation>
    </message>
    <message>
        <source>强度</source>
        <translation>Strength</translation>
    </message>
    <message>
        <source>相位</source>
        <translation>Phase</translation>
    </message>
    <message>
        <source>通道对比</source>
        <translation>Channel comparison</translation>
    </message>
</context>
<context>
    <name>SearchDiagnosis</name>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>%1 秒内没有声纳应答。已搜索（接口 地址 → 广播地址）：%2；请求发往 255.255.255.255 的 UDP %3 端口</source>
        <translation>No sonar answered within %1 s. Searched (interface address → broadcast): %2; the request went to 255.255.255.255, UDP port %3</translation>
    </message>
    <message>
        <source>声纳 %1 已应答，但本机没有 %2 网段的地址：请给本机加一个，例如 %3</source>
        <translation>sonar %1 answered, but this PC has no address in %2: give it one, e.g. %3</translation>
    </message>
    <message>
        <source>启动后 %1 秒内 UDP %2 端口没有收到声纳数据：请在防火墙中放行 UDP %2（数据）、TCP %3（命令）和 UDP %4（搜索）</source>
        <translation>No sonar data arrived on UDP port %2 within %1 s of the start: allow UDP %2 (data), TCP %3 (commands) and UDP %4 (search) through the firewall</translation>
    </message>
</context>
<context>
    <name>RecordOpener</name>
    <message>
        <source>%1 不是声纳记录文件（.DB），无法回放</source>
        <translation>%1 is not a sonar record file (.DB) and cannot be played back</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tips</translation>
    </message>
</context>
<context>
    <name>PlaybackMarks</name>
    <message>
        <source>H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它</source>
        <translation>The H.264 encoder could not be opened; the video was written as mp4v instead, which web browsers cannot play</translation>
    </message>
    <message>
        <source>书签文件已损坏，回放不受影响；修复或删除该文件后才能使用书签：</source>
        <translation>The bookmark file is damaged; playback goes on, but bookmarks need the file mended or removed: </translation>
    </message>
    <message>
        <source>书签文件已损坏，书签未保存；修复或删除该文件后才能添加书签：</source>
        <translation>The bookmark file is damaged, so the bookmark was not saved; mend or remove the file to add bookmarks: </translation>
    </message>
    <message>
        <source>书签保存失败：</source>
        <translation>Saving the bookmark failed: </translation>
    </message>
    <message>
        <source>已添加书签：</source>
        <translation>Bookmark added: </translation>
    </message>
    <message>
        <source>入点：</source>
        <translation>Mark in: </translation>
    </message>
    <message>
        <source>出点：</source>
        <translation>Mark out: </translation>
    </message>
    <message>
        <source>正在导出片段</source>
        <translation>A clip is being exported</translation>
    </message>
    <message>
        <source>导出片段失败：</source>
        <translation>Exporting the clip failed: </translation>
    </message>
    <message>
        <source>帧索引尚未完成</source>
        <translation>the frames are still being indexed</translation>
    </message>
    <message>
        <source>导出片段开始</source>
        <translation>Clip export started</translation>
    </message>
    <message>
        <source>导出片段完成：</source>
        <translation>Clip exported: </translation>
    </message>
    <message>
        <source>导出片段未开始：已有一项导出在等待</source>
        <translation>Clip export not started: another export is already waiting</translation>
    </message>
</context>
<context>
    <name>OpenCVCreateVideo</name>
    <message>
        <source>H.264 编码器无法打开，窗口录像改用 mp4v 编码：网页浏览器无法播放它</source>
        <translation>The H.264 encoder could not be opened; the window recording is written as mp4v instead, which web browsers cannot play</translation>
    </message>
    <message>
        <source>窗口录像无法保存：%1</source>
        <translation>The window recording could not be saved: %1</translation>
    </message>
</context>
<context>
    <name>ViewSharingControl</name>
    <message>
        <source>网页观看无法启动：%1</source>
        <translation>The web view could not start: %1</translation>
    </message>
    <message>
        <source>网页观看：%1</source>
        <translation>Web view: %1</translation>
    </message>
</context>
<context>
    <name>ExportQueue</name>
    <message>
        <source>导出已排队：%1，在 %2 结束后开始</source>
        <translation>Export queued: %1; it starts when %2 ends</translation>
    </message>
    <message>
        <source>%1 帧</source>
        <translation>%1 frames</translation>
    </message>
    <message>
        <source>%1，剩余 %2</source>
        <translation>%1, %2 left</translation>
    </message>
</context>
<context>
    <name>RecordExportRequest</name>
    <message>
        <source>%1 是记录 %2 的续存文件：从 %2 起导出整个记录</source>
        <translation>%1 continues the recording %2: the whole recording is exported from %2</translation>
    </message>
    <message>
        <source>%1 的最后一条记录不完整（%2 字节），只导出完整的记录</source>
        <translation>%1 ends in a cut record (%2 bytes): only the whole records are exported</translation>
    </message>
    <message>
        <source>缺少续存文件 %1，导出到此为止，%2 及以后的文件不导出</source>
        <translation>The continuation file %1 is missing: the export stops there, %2 and later files are not exported</translation>
    </message>
    <message>
        <source>%1 不是 %2 的续存文件，导出到此为止</source>
        <translation>%1 does not continue %2: the export stops there</translation>
    </message>
    <message>
        <source>%1（%2 帧）</source>
        <translation>%1 (%2 frames)</translation>
    </message>
</context>
<context>
    <name>ExportBar</name>
    <message>
        <source>取消导出</source>
        <translation>Cancel export</translation>
    </message>
    <message>
        <source>（另有一项导出在等待）</source>
        <translation>(another export is waiting)</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>导出尚未完成</source>
        <translation>The export is not finished</translation>
    </message>
    <message>
        <source>关闭窗口会取消正在进行的导出，未完成的输出文件将被删除。仍要关闭吗？</source>
        <translation>Closing the window cancels the running export and removes its unfinished output. Close anyway?</translation>
    </message>
</context>
<context>
    <name>ClipExport</name>
    <message>
        <source>导出片段：%1</source>
        <translation>Clip export: %1</translation>
    </message>
</context>
<context>
    <name>TimeDisplay</name>
    <message>
        <source>时间以UTC显示</source>
        <translation>Times are shown in UTC</translation>
    </message>
    <message>
        <source>时间以UTC+8显示</source>
        <translation>Times are shown in UTC+8</translation>
    </message>
    <message>
        <source>本机时区 %1（%2）</source>
        <translation>PC time zone %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ImageOverlay</name>
    <message>
        <source>帧号：</source>
        <translation>Frame: </translation>
    </message>
    <message>
        <source>模式：</source>
        <translation>Mode: </translation>
    </message>
</context>
<context>
    <name>RecordingBadgeText</name>
    <message>
        <source>剩余 %1</source>
        <translation>%1 free</translation>
    </message>
    <message>
        <source>剩余 %1，可录 %2</source>
        <translation>%1 free, %2 left</translation>
    </message>
</context>
<context>
    <name>WindowVideoWriter</name>
    <message>
        <source>视频文件不完整</source>
        <translation>the video file is incomplete</translation>
    </message>
    <message>
        <source>窗口录像写入失败，未保存：%1（%2）</source>
        <translation>The window recording could not be written and is not kept: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>NavStatusText</name>
    <message>
        <source>位置：</source>
        <translation>Position: </translation>
    </message>
    <message>
        <source>无定位</source>
        <translation>no fix</translation>
    </message>
    <message>
        <source>定位过时</source>
        <translation>stale</translation>
    </message>
    <message>
        <source>航向：</source>
        <translation>Heading: </translation>
    </message>
    <message>
        <source>声纳</source>
        <translation>head</translation>
    </message>
    <message>
        <source>过时</source>
        <translation>stale</translation>
    </message>
    <message>
        <source>航速：</source>
        <translation>Speed: </translation>
    </message>
    <message>
        <source>定位时间：</source>
        <translation>Last fix: </translation>
    </message>
    <message>
        <source>%1 秒前</source>
        <translation>%1 s ago</translation>
    </message>
    <message>
        <source>%1 分钟前</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>%1 小时前</source>
        <translation>%1 h ago</translation>
    </message>
    <message>
        <source>定位质量：</source>
        <translation>Fix: </translation>
    </message>
    <message>
        <source>RTK 浮动</source>
        <translation>RTK float</translation>
    </message>
    <message>
        <source>RTK 固定</source>
        <translation>RTK fixed</translation>
    </message>
    <message>
        <source>推算</source>
        <translation>dead reckoning</translation>
    </message>
    <message>
        <source>手动输入</source>
        <translation>manual input</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>simulated</translation>
    </message>
    <message>
        <source>静态</source>
        <translation>static</translation>
    </message>
</context>
<context>
    <name>NavControl</name>
    <message>
        <source>实时</source>
        <translation>live</translation>
    </message>
    <message>
        <source>过时</source>
        <translation>stale</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
</context>
<context>
    <name>RecordNavSidecar</name>
    <message>
        <source>导航数据文件名 %1 已被占用，未改动该文件；%2 的导航数据不保存</source>
        <translation>The navigation file name %1 is taken; that file is left alone and no navigation is kept for %2</translation>
    </message>
    <message>
        <source>无法创建导航数据文件：%1（%2）；记录照常保存</source>
        <translation>The navigation file could not be created: %1 (%2); the recording goes on</translation>
    </message>
    <message>
        <source>导航数据写入失败：%1（%2）；记录照常保存</source>
        <translation>Writing the navigation data failed: %1 (%2); the recording goes on</translation>
    </message>
</context>
<context>
    <name>NavPlacement</name>
    <message>
        <source>%1 m，真方位 %2°</source>
        <translation>%1 m, %2° true</translation>
    </message>
</context>
<context>
    <name>Ruler</name>
    <message>
        <source>大地线 %1</source>
        <translation>Geodesic %1</translation>
    </message>
</context>
<context>
    <name>ShowSetting</name>
    <message>
        <source>画面方向：</source>
        <translation>Display orientation:</translation>
    </message>
    <message>
        <source>画面方向（北向朝上待实时航向）：</source>
        <translation>Display orientation (north-up waits for a live heading):</translation>
    </message>
    <message>
        <source>艏向朝上</source>
        <translation>Head-up</translation>
    </message>
    <message>
        <source>北向朝上</source>
        <translation>North-up</translation>
    </message>
</context>
<context>
    <name>NorthUpView</name>
    <message>
        <source>北</source>
        <translation>N</translation>
    </message>
</context>
<context>
    <name>FunctionBtn</name>
    <message>
        <source>图钉</source>
        <translation>Pins</translation>
    </message>
</context>
<context>
    <name>PinOverlay</name>
    <message>
        <source>无实时位置和航向，未放置图钉</source>
        <translation>No live position and heading: no pin dropped</translation>
    </message>
    <message>
        <source>指针不在扇面上，未放置图钉</source>
        <translation>The pointer is not on the fan: no pin dropped</translation>
    </message>
    <message>
        <source>已放置图钉 %1：%2</source>
        <translation>Pin %1 dropped: %2</translation>
    </message>
</context>
<context>
    <name>PinList</name>
    <message>
        <source>点击扇面放置图钉，或将指针移到扇面上按 P</source>
        <translation>Click the fan to drop a pin, or point at the fan and press P</translation>
    </message>
    <message>
        <source>图钉（点击扇面放置，或按 P）</source>
        <translation>Pins (click the fan to drop one, or press P)</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>TargetPinsKeeper</name>
    <message>
        <source>书签文件中有损坏的图钉，已跳过：%1 (%2)</source>
        <translation>Damaged pins in the bookmark file were skipped: %1 (%2)</translation>
    </message>
    <message>
        <source>图钉无法保存：%1 (%2)</source>
        <translation>The pins cannot be saved: %1 (%2)</translation>
    </message>
</context>
</TS>
