<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_CN">
<context>
    <name>AvoidCollisionText</name>
    <message>
        <source>强度</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CmdDialog</name>
    <message>
        <source>连接失败：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接成功：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>断开连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置同步模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置工作周期：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工作周期设置有误，请重新设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置作用距离失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置作用距离：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置周期失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置发射功率：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止被动检测</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>被动检测</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置信号模式失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置tvg失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置tvg：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置声速失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传数据源失败：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置窗函数失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置高级TVG失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置亮度失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置动态改善失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置接收ip和端口失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置接收ip和端口成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 接收端口：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置距离分辨率失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置角度分辨率失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置伽马系数失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置静态IP使能失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置工作模式失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC授时失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UTC授时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置发射模式模式失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置发射模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置垂直开角失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置垂直开角：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存配置失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存配置成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复出厂失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>恢复出厂成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置trx25DDirectionAngle：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置频率失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置被动检测频率失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置firN失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查询版本失败，请重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置udp数据上传失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置udp数据上传：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置默认ip失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置信号模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>版本信息</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查询版本号超时，请重试</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置同步模式失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置工作周期失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置同步延迟失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置同步延迟：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置声速：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传数据源：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置窗函数：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置高级TVG：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置亮度：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置动态改善：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收ip：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置距离分辨率：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置伽马系数：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置静态IP使能：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置工作模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置trx25DDirectionAngle失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置频率：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置被动检测频率：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置firN：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置默认ip：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置中值滤波失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中值滤波：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置发射功率失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置检测阈值失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置2.5D朝向：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置2.5D朝向失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectToSonar</name>
    <message>
        <source> 连接声呐</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>搜索中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>查找</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ip地址格式错误，例如：192.168.1.100</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CppCmdDialog</name>
    <message>
        <source>错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tcp连接异常，请重新建立连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>校准指南针失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>校准指南针成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>压力归零成功</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>操作超时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工作周期超出范围</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指令未发出，请检查连接</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CppInformationCenter</name>
    <message>
        <source>已连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已连接：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>点击连接声纳</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DirectionAndAngle</name>
    <message>
        <source>开角：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>朝向：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileRead</name>
    <message>
        <source>回放数据：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>结束回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回放文件读取失败，结束回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 的最后一条记录不完整（%2 字节），只回放完整的记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少续存文件 %1，回放到此为止，%2 及以后的文件不回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 不是 %2 的续存文件，回放到此为止</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileSave</name>
    <message>
        <source>无数据</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存数据：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存数据完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存数据失败：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 已存在，未改动该文件；本次录制改存为 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 已有旧的续存文件（%2），本次录制改存为 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存数据失败：%1（%2），文件保留到最后一条完整记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存数据未完成：录制跟不上数据，丢失 %1 个数据包</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>续存文件名 %1 已被占用，未改动该文件；录制改存为 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法开始录制：%1（%2）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FunctionBtn</name>
    <message>
        <source>选择文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB文件 (*.DB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择文件夹</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>断开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发射</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭发射</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已发射</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未发射</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>测距</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>截屏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>窗口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图像</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网格</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>色板</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步启动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步停止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法打开文件对话框</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>被动检测</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止被动检测</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>截图已保存：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>截图保存失败</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存记录文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加书签</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GammaSlider</name>
    <message>
        <source>对比度</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GeneralSlider</name>
    <message>
        <source>亮度</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkHealthText</name>
    <message>
        <source>丢包 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跳帧 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缓存溢出 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>链路状态（最近 %1 秒 / 累计）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数据报</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>丢包率</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>内核丢弃</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>超长数据报</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>过短数据报</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>包头错误</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>完整帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不完整帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺失包</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>追帧跳过</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>成像帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>绘制帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>跳过绘制</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缓存溢出（处理）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缓存溢出（录制）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>他源拒收 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>他源数据报</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>无法在 %1 接收声纳数据，已改为在所有地址接收</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置无法保存：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置文件无法读取，已使用默认值：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindowFooter</name>
    <message>
        <source>未连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存回放中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>回放中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开发者</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>特殊用户</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>标准用户</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MaxDistSlider</name>
    <message>
        <source>距离</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MyMessageDialogStyle</name>
    <message>
        <source>确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认校准</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MySettingBtnStyle</name>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PitchAndRoll</name>
    <message>
        <source>提示:姿态偏角过大！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Processing</name>
    <message>
        <source>DB 转 mp4 开始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 mp4 结束</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>截图已保存：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>截图保存失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectionScreen</name>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>投屏失败，请检查是否有外接显示屏</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReadFileCtl</name>
    <message>
        <source>上一帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>播放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>暂停</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>下一帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>倍速</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>停止回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>索引中</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>文件中没有帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入点</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>出点</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>添加书签</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出片段</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>书签说明（可留空）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB文件 (*.DB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MP4文件 (*.mp4)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Reconnection</name>
    <message>
        <source>与声纳的连接已断开，正在重新搜索</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与声纳的连接已断开，正在重新连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>与声纳的连接已断开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已失去 %1；已连接 %2，地址 %3</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchDev</name>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>断开并重新建立连接</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无网络</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接超时：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SensorMsg</name>
    <message>
        <source>深度：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Setting</name>
    <message>
        <source> 设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工作参数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声呐配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>显示设置</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingNames</name>
    <message>
        <source>未定义的同步模式</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未知</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>淡-浅</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>海-浅</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>淡-中等深</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>海-中等深</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>淡-深</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>海-深</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>固定C=15</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>固定C=30</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>未定义的图像类型</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowSetting</name>
    <message>
        <source>投屏：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>避碰显示：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>姿态显示：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>折线：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网格：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd 开始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd 结束</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>解调数据显示方式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>扇形</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全屏</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB文件 (*.DB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB转图片：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>滤波参数：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 mp4：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>打开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>取消</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>视频编码：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>H.264（网页可播放）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网页观看：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>时间显示：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本机时区</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>位置格式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>位置（%1）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>航向（%1）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>姿态（%1）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>偏移 前/右/下(m)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>艏向偏移(°)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>度分</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声纳</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导航源：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SonarConfig</name>
    <message>
        <source> 指南针校准</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认校准</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 压力校准</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 保存配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>警告</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动状态下无法保存！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 恢复出厂配置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 授时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 版本信息</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 升级程序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>程序升级已完成，请重新上电</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在升级程序，请稍候</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SonarStatusMsg</name>
    <message>
        <source>帧号：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>最大值通道：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SonarStatusText</name>
    <message>
        <source>声纳已断开</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无数据</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StandardUserSetting</name>
    <message>
        <source> 指南针校准</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确认校准</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>确定要开始校准?这将需要100秒,在此过程中将无法进行任何操作!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 压力校准</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 版本信息</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 升级程序</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>程序升级已完成，请重新上电</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在升级程序，请稍候</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>作用距离(m)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发射模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>宽波束1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>宽波束2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>窄波束</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>语言：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>滤波参数：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WarnMsgDialog</name>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorkModelSlider</name>
    <message>
        <source>模式</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorkingParameters</name>
    <message>
        <source>同步模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>信号模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>窗函数：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>udp数据上传：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>上传数据源：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>动态改善：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>静态IP使能：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发射模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>宽波束1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>宽波束2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>窄波束</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中值滤波：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>作用距离(m)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>亮度设置：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>同步延迟(s)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>中心频率(kHz)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声速(m/s)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>开角(°)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>doa频率：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>doa角度：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TVG高级：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>距离分辨率(mm)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>工作周期(s/帧)：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>自动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>发射功率：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声呐静态IP：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此操作会修改声纳设备的ip！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ip地址格式错误，例如：192.168.1.100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>警告</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动状态下无法修改ip！</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收IP：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> 端口：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>相控发射模式：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>波束24°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>波束12°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>波束6°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>接收机程序升级：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>升级</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>检测阈值：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>此操作会将声纳设备的ip修改为 %1！</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileWriteEchoView</name>
    <message>
        <source>DB 转 evd 失败：文件列表为空</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd 失败，无法打开：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd 已中止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd 失败：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd 结束：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 evd 未开始：已有一项导出在等待</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordVideoExport</name>
    <message>
        <source>DB 转 mp4 已中止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 mp4 失败：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 mp4 结束：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 mp4：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DB 转 mp4 未开始：已有一项导出在等待</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingRules</name>
    <message>
        <source>未知的设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IPv4 地址，如 192.168.1.100：首段 1 – 223，其余 0 – 255</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>整数 0 – 100，或 255（自动）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>整数 %1 – %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>数字</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>大于 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>不小于 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>大于 %1，不大于 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchDiagnosis</name>
    <message>
        <source>无</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 秒内没有声纳应答。已搜索（接口 地址 → 广播地址）：%2；请求发往 255.255.255.255 的 UDP %3 端口</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声纳 %1 已应答，但本机没有 %2 网段的地址：请给本机加一个，例如 %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>启动后 %1 秒内 UDP %2 端口没有收到声纳数据：请在防火墙中放行 UDP %2（数据）、TCP %3（命令）和 UDP %4（搜索）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PointerReadout</name>
    <message>
        <source>距离 %1 m  方位 %2°</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CurveRangeText</name>
    <message>
        <source>最小值,最大值[,刻度数]：最小值小于最大值，刻度数 2 – 100</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DemodulationCurve</name>
    <message>
        <source>解调数据折线图</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>设置</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>强度X：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>强度Y：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>相位X：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>相位Y：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全通道X：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>全通道Y：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>强度</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>相位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>通道对比</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordOpener</name>
    <message>
        <source>%1 不是声纳记录文件（.DB），无法回放</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>提示</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlaybackMarks</name>
    <message>
        <source>H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>书签文件已损坏，回放不受影响；修复或删除该文件后才能使用书签：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>书签文件已损坏，书签未保存；修复或删除该文件后才能添加书签：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>书签保存失败：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已添加书签：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>入点：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>出点：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>正在导出片段</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出片段失败：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>帧索引尚未完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出片段开始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出片段完成：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导出片段未开始：已有一项导出在等待</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenCVCreateVideo</name>
    <message>
        <source>H.264 编码器无法打开，窗口录像改用 mp4v 编码：网页浏览器无法播放它</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>窗口录像无法保存：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ViewSharingControl</name>
    <message>
        <source>网页观看无法启动：%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>网页观看：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportQueue</name>
    <message>
        <source>导出已排队：%1，在 %2 结束后开始</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 帧</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1，剩余 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordExportRequest</name>
    <message>
        <source>%1 是记录 %2 的续存文件：从 %2 起导出整个记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 的最后一条记录不完整（%2 字节），只导出完整的记录</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>缺少续存文件 %1，导出到此为止，%2 及以后的文件不导出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 不是 %2 的续存文件，导出到此为止</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1（%2 帧）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExportBar</name>
    <message>
        <source>取消导出</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>（另有一项导出在等待）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>导出尚未完成</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>关闭窗口会取消正在进行的导出，未完成的输出文件将被删除。仍要关闭吗？</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ClipExport</name>
    <message>
        <source>导出片段：%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeDisplay</name>
    <message>
        <source>时间以UTC显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>时间以UTC+8显示</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>本机时区 %1（%2）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImageOverlay</name>
    <message>
        <source>帧号：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模式：</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordingBadgeText</name>
    <message>
        <source>剩余 %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>剩余 %1，可录 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WindowVideoWriter</name>
    <message>
        <source>视频文件不完整</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>窗口录像写入失败，未保存：%1（%2）</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NavStatusText</name>
    <message>
        <source>位置：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无定位</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>定位过时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>航向：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>声纳</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>过时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>航速：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>定位时间：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 秒前</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 分钟前</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 小时前</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>定位质量：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RTK 浮动</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RTK 固定</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>推算</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动输入</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>模拟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>静态</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NavControl</name>
    <message>
        <source>实时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>过时</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecordNavSidecar</name>
    <message>
        <source>导航数据文件名 %1 已被占用，未改动该文件；%2 的导航数据不保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>无法创建导航数据文件：%1（%2）；记录照常保存</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>导航数据写入失败：%1（%2）；记录照常保存</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NavPlacement</name>
    <message>
        <source>%1 m，真方位 %2°</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Ruler</name>
    <message>
        <source>大地线 %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowSetting</name>
    <message>
        <source>画面方向：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>画面方向（北向朝上待实时航向）：</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>艏向朝上</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>北向朝上</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NorthUpView</name>
    <message>
        <source>北</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FunctionBtn</name>
    <message>
        <source>图钉</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PinOverlay</name>
    <message>
        <source>无实时位置和航向，未放置图钉</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>指针不在扇面上，未放置图钉</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>已放置图钉 %1：%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PinList</name>
    <message>
        <source>点击扇面放置图钉，或将指针移到扇面上按 P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图钉（点击扇面放置，或按 P）</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>说明</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>删除</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TargetPinsKeeper</name>
    <message>
        <source>书签文件中有损坏的图钉，已跳过：%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>图钉无法保存：%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
