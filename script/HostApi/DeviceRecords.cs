// The band's records and enumerations as the game layer shares them with the host: plain data
// with public fields and their defaults, read from and written to the plugin's JSON payloads by
// field name (the host reads QuendaAxisData2, HealthData and QuendaDeviceInfo itself).
using System.Collections.Generic;

namespace Tavrel {
  public class QuendaAxisChildData2 {
    public long timestamp;
    public float x, y, z;
  }

  public class QuendaAxisData2 {
    public List<QuendaAxisChildData2> accel;
    public List<QuendaAxisChildData2> gyro;
  }

  public class HealthData {
    public int kcal, heart, dur;
  }

  public class QuendaDeviceInfo {
    public string name, model, did;
  }

  public class AndroidDeviceInfo {
    public string MANUFACTURER, BRAND, BOARD, DEVICE, MODEL;
  }

  public class QuendaResReturnChild {
    public string path, url;
  }

  public class QuendaResReturn {
    public QuendaResReturnChild data;
    public int status;
  }

  public class QuendaAccountInfo {
    public string sex, name, account, icon;
  }

  public class QuendaDeviceStateData {
    public string isWearing;
    public bool isConnected;
    public string battery;
  }

  public class QuendaAxisData {
    public float ax, ay, az, gx, gy, gz, no;
  }

  public class RealtimeAxisData {
    public double accelerationX, accelerationY, accelerationZ, angularX, angularY, angularZ;
  }

  public class RealtimeAxis {
    public List<RealtimeAxisData> list;
    public string macAddress;
    public int sortNo;
  }

  public class BoxingData {
    public string macAddress, fistType, fistNumber, fistOutTime, fistInTime, fistPower, fistSpeed, fistDistance, fistDate, fistTimeStamps;
  }

  public class BoxingHisChildData {
    public string fistType, fistOutTime, fistInTime, fistPower, fistSpeed, fistDistance, fistDate;
  }

  public class BoxingHisData {
    public List<BoxingHisChildData> Datas;
  }

  public class BoxingResultData {
    public string data, macAddress;
  }

  public class BoxingScanChildResult {
    public object bleDevice;  // the platform's device handle
    public string deviceName;
    public int deviceRssi;
    public bool isBBODevice, isBindBySystem, isOtaMode;
    public string macAddress;
    public int[] scanByte;
  }

  public enum DeviceStatus {
    BleTurnOff = 0, BleTurningOff = 1, BleTurnOn = 2, BleTurningOn = 3, BleSearching = 4, BleConnecting = 5, BleConnected = 6,
    Blesynchronizing = 7, BleSyncOver = 8, BleSyncFailed = 9, BleDisconnecting = 10, BleDisconnected = 11, BleReconnect = 12,
  }

  public enum DeviceResultType {
    None = 0, Boxing1, Boxing2, Boxing3, Boxing4, Boxing5, Boxing6, Boxing7, Boxing8,
    Boxing9, Boxing10, Boxing11, Boxing12, Boxing13, Boxing14, Boxing15, Boxing16,
  }

  public enum BoxingAxisType { ax = 0, ay = 1, az = 2, gx = 3, gy = 4, gz = 5 }

  public enum BoxingDeviceType { WeiTeDevice = 0, HuiTaiKeDevice = 1 }
}
